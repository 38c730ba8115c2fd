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

signals:
    // The window was closed: the server ends.
    void closed();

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
    bool m_refreshPending = false;
};

} // namespace lm::server
