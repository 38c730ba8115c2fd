/*
 * Builds the start-up account-set chooser. The constructor connects to the server named in the
 * system config file, and start-up reads connected() only after construction has finished. On
 * failure the server's message is shown, OK is disabled and no sets are loaded. Otherwise the sets
 * are listed, and choosing a row copies its code and name into the shared AppContext and accepts
 * the dialog.
 */
#include "client/shell/TfrmZTLogin.h"

#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/shell/Product.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace lm::shell {

TfrmZTLogin::TfrmZTLogin(client::ClientConnection &connection, const QString &sysConfigFile, QWidget *parent)
    : AccountSetDialog(connection, QStringLiteral("请选择帐套"), parent)
{
    setObjectName(QStringLiteral("frmZTLogin"));
    setWindowTitle(productTitle() + productVersion());

    m_ok = new QPushButton(QStringLiteral("确定(&O)"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    m_buttons->addStretch();
    m_buttons->addWidget(m_ok);
    m_buttons->addWidget(cancel);
    on(m_ok, &QPushButton::clicked, [this] { choose(); });
    on(cancel, &QPushButton::clicked, [this] { reject(); });
    // A double click chooses just as OK does; choose works from the current row, so the clicked
    // index itself is not used.
    on(m_grid, &QTableView::doubleClicked, [this](const QModelIndex &) { choose(); });

    client::ConnectResult result;
    {
        // The wait cursor is scoped to the connect call alone, so it is gone before any error
        // message appears.
        widgets::WaitCursor wait;
        result = client::connectFromSysConfig(connection, sysConfigFile);
    }
    m_connected = result.connected;
    if (!m_connected) {
        widgets::showMessage(result.message);
        m_ok->setEnabled(false);
        return;
    }
    widgets::guard([this] { loadAccountSets(); });
}

void TfrmZTLogin::formShow()
{
    // Preselects the first set so OK can be pressed at once; with no rows nothing is selected, but
    // the grid still takes focus.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->setFocus();
}

void TfrmZTLogin::choose()
{
    client::AppContext &context = client::appContext();
    // These are the values later start-up steps read; they are stored before accept so they are in
    // place when exec returns.
    context.AccountNo = currentCode();
    context.AccountName = currentName();
    accept();
}

} // namespace lm::shell
