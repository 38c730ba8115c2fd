#pragma once

#include <QWidget>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

namespace lm::server {

class StatementLog;

// The server window: the statement log, newest first, with its few commands.
class TfrmMains : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmMains(StatementLog &log, QWidget *parent = nullptr);

    // The log as shown; it follows the statement log within a moment.
    QString shownLog() const;
    // Adds a line to the other messages and shows them.
    void addOtherMessage(const QString &message);

signals:
    // The window was closed: the server ends.
    void closed();
    // "设置管理员密码..." was clicked.
    void administratorPasswordRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showLog();
    void keepOnTop(bool onTop);
    void toggleOtherMessages();

    StatementLog &m_log;
    QPlainTextEdit *m_memLog;
    QPlainTextEdit *m_memOther;
    QSplitter *m_splitter;
    QCheckBox *m_chkTop;
    QPushButton *m_btnClear;
    QPushButton *m_btnOther;
    QPushButton *m_btnAdminPassword;
};

} // namespace lm::server
