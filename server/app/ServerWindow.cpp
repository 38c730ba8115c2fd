/*
 * Shows the server's statement log in a read-only memo above a hidden pane for other messages,
 * with a bar of commands below. The window keeps no copy of the log: each changesWaiting from the
 * StatementLog schedules showLog, which takes the waiting entries and redraws the memo from the
 * log's whole text. The clear button empties the StatementLog itself rather than the memo. Closing
 * the window accepts the close and emits closed; the password button only emits
 * administratorPasswordRequested.
 */
#include "server/app/ServerWindow.h"

#include "server/modules/StatementLog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace lm::server {

namespace {
// Height in pixels given to the other-messages pane each time it opens.
constexpr int OtherMessagesHeight = 94;
constexpr int LogRefreshMs = 50;
}

TfrmMains::TfrmMains(StatementLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_log(log)
{
    setObjectName(QStringLiteral("frmMains"));
    setWindowTitle(QStringLiteral("Main"));
    resize(600, 369);

    m_memLog = new QPlainTextEdit(this);
    m_memLog->setObjectName(QStringLiteral("memLog"));
    m_memLog->setReadOnly(true);
    m_memOther = new QPlainTextEdit(this);
    m_memOther->setObjectName(QStringLiteral("memOther"));
    m_memOther->hide();
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // Neither pane can be dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_memLog);
    m_splitter->addWidget(m_memOther);
    // On resize the log takes the extra height while the other-messages pane keeps its own.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    m_chkTop = new QCheckBox(QStringLiteral("置顶"), bottom);
    m_chkTop->setObjectName(QStringLiteral("chkTop"));
    m_btnClear = new QPushButton(QStringLiteral("删除"), bottom);
    m_btnClear->setObjectName(QStringLiteral("btnClear"));
    m_btnOther = new QPushButton(QStringLiteral("其他消息"), bottom);
    m_btnOther->setObjectName(QStringLiteral("btnOther"));
    m_btnAdminPassword = new QPushButton(QStringLiteral("设置管理员密码..."), bottom);
    m_btnAdminPassword->setObjectName(QStringLiteral("btnAdminPassword"));
    auto *bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(6, 4, 6, 4);
    bar->addWidget(m_chkTop);
    bar->addWidget(m_btnAdminPassword);
    bar->addStretch();
    bar->addWidget(m_btnClear);
    bar->addWidget(m_btnOther);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(bottom);

    connect(m_chkTop, &QCheckBox::toggled, this, &TfrmMains::keepOnTop);
    connect(m_btnClear, &QPushButton::clicked, this, [this] { m_log.clear(); });
    connect(m_btnOther, &QPushButton::clicked, this, &TfrmMains::toggleOtherMessages);
    connect(m_btnAdminPassword, &QPushButton::clicked, this, &TfrmMains::administratorPasswordRequested);
    // Statements can come in bursts (a document save); the memo follows at most every 50 ms.
    connect(&m_log, &StatementLog::changesWaiting, this,
            [this] { QTimer::singleShot(LogRefreshMs, this, &TfrmMains::showLog); });
    // Draws what the log already holds, before any change is announced.
    showLog();
}

QString TfrmMains::shownLog() const
{
    return m_memLog->toPlainText();
}

void TfrmMains::addOtherMessage(const QString &message)
{
    m_memOther->appendPlainText(message);
    // Only ever opens the pane: a further message into an open pane leaves it open, where toggling
    // would close it.
    if (m_memOther->isHidden())
        toggleOtherMessages();
}

void TfrmMains::showLog()
{
    // The memo shows the whole text: the entries themselves are not needed, taking them
    // only has the next change announced again.
    m_log.takeWaiting();
    // The memo shows lines as they are; the log separates entries with CR LF.
    QString text = m_log.text();
    // E.g. "a\r\nb" becomes the two lines a and b.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Replaces the whole text each time, so the cursor goes back to the start.
    m_memLog->setPlainText(text);
}

void TfrmMains::keepOnTop(bool onTop)
{
    // Changing a window flag hides the window, so it is shown again only when it was visible
    // before.
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible)
        show();
}

void TfrmMains::toggleOtherMessages()
{
    const bool show = !m_memOther->isVisible();
    m_memOther->setVisible(show);
    if (show) {
        const int total = m_splitter->height();
        // The splitter's height less the pane and the handle goes to the log: 340 high with a
        // 5-pixel handle gives 241 and 94. qMax keeps a window too small for that from a negative
        // size.
        m_splitter->setSizes({qMax(0, total - OtherMessagesHeight - m_splitter->handleWidth()), OtherMessagesHeight});
    }
}

void TfrmMains::closeEvent(QCloseEvent *event)
{
    // The close is always accepted; whether the server then ends is up to whoever listens to
    // closed.
    event->accept();
    emit closed();
}

} // namespace lm::server
