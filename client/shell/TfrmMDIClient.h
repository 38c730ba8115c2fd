#pragma once

#include "platform/widgets/Form.h"

#include <QList>

class QFrame;
class QLabel;
class QStackedWidget;

namespace lm::client { class TData; }
namespace lm::widgets { class FlatButton; }

namespace lm::shell {

class TfrmMain;

// "业务导航": the permanent navigation child of the main window. Four group buttons on the
// left switch the pages on the right; each page item runs the main-window command of its name.
class TfrmMDIClient : public widgets::Form
{
    Q_OBJECT

public:
    static constexpr int SelectedWidth = 107;
    static constexpr int NormalWidth = 83;

    TfrmMDIClient(TfrmMain *main, client::TData &data);

    // Does what a click on the group button does.
    void selectGroup(int index);
    int currentGroup() const;
    QList<widgets::FlatButton *> groupButtons() const { return m_groups; }

protected:
    bool formCloseQuery() override;

private:
    QWidget *addPage();
    void addItem(QWidget *page, int position, const QString &caption, const QString &command, const QColor &color);
    void addReportLink(QWidget *page, int row, const QString &caption, const QString &command);
    void buildContactPage(QWidget *page);
    void applyRights(client::TData &data);
    void run(const QString &command);

    TfrmMain *m_main;
    QList<widgets::FlatButton *> m_groups;
    QFrame *m_highlight;
    QLabel *m_titleBar;
    QStackedWidget *m_pages;
};

} // namespace lm::shell
