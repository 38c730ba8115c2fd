#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QSet>
#include <QString>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace lm::client { class ClientPaths; class TData; }

namespace lm::shell {

class TfrmMDIClient;

// The client's MDI frame: menus, status bar, child windows opened by class name, menu rights,
// document defaults, and the question before the program ends.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int MaxChildren = 9;

    TfrmMain(client::TData &data, const client::ClientPaths &paths, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The navigation panel, created right after the main window at the end of start-up.
    TfrmMDIClient *createNavigationPanel();
    TfrmMDIClient *navigationPanel() const { return m_navigation; }
    QMdiSubWindow *navigationWindow() const;

    QMdiArea *mdiArea() const { return m_mdi; }
    // The command of a menu entry by its name ("mnuZh", "Password_mnu", ...), or nullptr.
    QAction *command(const QString &name) const;
    // Runs a command as its menu entry would, if the entry is enabled.
    void runCommand(const QString &name);

    // Opens the window of a class as a child, or brings it to the front when it is open; a
    // class whose menu entries the group is not granted is refused.
    void openChild(const QString &className);
    // Shows the window of a class modally (refused as openChild is); true when it closed with OK.
    bool openModal(const QString &className);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void createRights();
    void applyMenuRights();
    // A window class that only governed menu entries open, none of them granted: refused
    // with a message, whatever path asked for it.
    bool refusedByRights(const QString &className);
    void computeDefaults();
    void notAvailable();
    void initialise();
    void openHelp();
    void openHomePage();
    bool closeQuery();

    client::TData &m_data;
    const client::ClientPaths &m_paths;
    QMdiArea *m_mdi;
    TfrmMDIClient *m_navigation = nullptr;
    QPixmap m_background;
    // The menu entries the user's group holds, read once at creation (empty for "SYS").
    QSet<QString> m_granted;
    bool m_shown = false;
    bool m_closing = false;
};

} // namespace lm::shell
