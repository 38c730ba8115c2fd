/*
 * Fits the shared account-set dialog for management. A tool button pops up the inherited command
 * menu, and a close button rejects the dialog. The list is reloaded each time the dialog is shown.
 * The delete hook compares a set's code with the open set's number in AppContext and refuses only
 * that one.
 */
#include "client/shell/TfrmZTManager.h"

#include "client/data/AppContext.h"
#include "platform/widgets/Messages.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace lm::shell {

TfrmZTManager::TfrmZTManager(client::ClientConnection &connection, QWidget *parent)
    : AccountSetDialog(connection, QStringLiteral("帐套管理"), parent)
{
    setObjectName(QStringLiteral("frmZTManager"));
    setWindowTitle(QStringLiteral("帐套管理"));

    auto *commands = new QToolButton;
    commands->setObjectName(QStringLiteral("tbManage"));
    commands->setText(QStringLiteral("帐套管理"));
    commands->setMenu(m_commands);
    // The button has no action of its own, so any click opens the menu at once.
    commands->setPopupMode(QToolButton::InstantPopup);
    commands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *close = new QPushButton(QStringLiteral("关闭(&O)"));
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);
    m_buttons->addWidget(commands);
    m_buttons->addStretch();
    m_buttons->addWidget(close);
    on(close, &QPushButton::clicked, [this] { reject(); });
}

void TfrmZTManager::formShow()
{
    loadAccountSets();
    m_grid->setFocus();
}

bool TfrmZTManager::refuseDelete(const QString &code)
{
    // Any other code returns false, so this hook does not refuse it; only the set the client has
    // open is stopped, with an error box.
    if (code != client::appContext().AccountNo)
        return false;
    widgets::messageBox(QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"),
                        widgets::MessageIcon::Error);
    return true;
}

} // namespace lm::shell
