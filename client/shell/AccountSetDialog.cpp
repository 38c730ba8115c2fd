/*
 * Shows the account-set directory in a grid and carries out create, delete and rename through its
 * context menu. Each command builds a ConnectionAccountSets service on the shared connection, runs
 * the server call through the administrator-password retry, then calls loadAccountSets to read the
 * whole list again. The grid model and m_rows are filled together in the same order, so a grid row
 * index is also an index into m_rows. Subclasses add buttons to m_buttons and may veto deletes
 * through refuseDelete.
 */
#include "client/shell/AccountSetDialog.h"

#include "client/data/ClientConnection.h"
#include "client/data/ConnectionAccountSets.h"
#include "client/shell/AccountSetForms.h"
#include "client/shell/AccountSetInput.h"
#include "client/shell/AdministratorRetry.h"
#include "client/shell/Pictures.h"
#include "platform/core/Errors.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace lm::shell {

using widgets::MessageButton;
using widgets::MessageIcon;

// The model starts with two columns and no rows; rows arrive only through loadAccountSets.
AccountSetDialog::AccountSetDialog(client::ClientConnection &connection, const QString &bannerTitle, QWidget *parent)
    : Form(parent)
    , m_connection(connection)
    , m_grid(new QTableView(this))
    , m_model(new QStandardItemModel(0, 2, this))
    , m_commands(new QMenu(this))
    , m_buttons(new QHBoxLayout)
{
    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("Image1"));
    // The banner is drawn at the dialog's 420-pixel width, so it spans the full width of the
    // window that resize() sets below.
    banner->setPixmap(bannerPicture(QSize(420, 64), bannerTitle));

    m_model->setHorizontalHeaderLabels({QStringLiteral("帐套编码"), QStringLiteral("帐套名称")});
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    // One whole row at a time and no in-place editing: every change goes through the commands,
    // which ask the server first.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->setFixedWidth(18);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 120);
    // With a custom policy the grid only emits customContextMenuRequested; the connection below
    // pops up m_commands at that point.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);

    m_actNew = m_commands->addAction(QStringLiteral("新建帐套..."));
    m_actNew->setObjectName(QStringLiteral("actNew"));
    m_actDelete = m_commands->addAction(QStringLiteral("删除帐套...."));
    m_actDelete->setObjectName(QStringLiteral("actDelete"));
    m_actRename = m_commands->addAction(QStringLiteral("修改帐套名称...."));
    m_actRename->setObjectName(QStringLiteral("actRename"));
    on(m_actNew, &QAction::triggered, [this] { newAccountSet(); });
    on(m_actDelete, &QAction::triggered, [this] { deleteAccountSet(); });
    on(m_actRename, &QAction::triggered, [this] { renameAccountSet(); });
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not from
    // the grid, to get the global point for popup().
    on(m_grid, &QWidget::customContextMenuRequested,
       [this](const QPoint &pos) { m_commands->popup(m_grid->viewport()->mapToGlobal(pos)); });

    // The banner sits flush with the window edges; only the grid and the button row get 8-pixel
    // side margins.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(banner);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    body->addWidget(m_grid);
    body->addLayout(m_buttons);
    layout->addLayout(body);
    resize(420, 340);
}

// With no current index the row is -1 and the result is an empty string; the bounds check also
// covers a model that is briefly out of step with m_rows.
QString AccountSetDialog::currentCode() const
{
    const int row = m_grid->currentIndex().row();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).code : QString();
}

QString AccountSetDialog::currentName() const
{
    const int row = m_grid->currentIndex().row();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).name : QString();
}

// These are the codes the create dialog checks new input against, taken from the last list that
// was read.
QStringList AccountSetDialog::codes() const
{
    QStringList list;
    for (const remote::AccountSetInfo &row : m_rows)
        list << row.code;
    return list;
}

// Both lists are emptied before asking the server, so if listAccountSets throws the grid is left
// empty rather than stale.
void AccountSetDialog::loadAccountSets(const QString &current)
{
    m_rows.clear();
    m_model->removeRows(0, m_model->rowCount());
    {
        // The wait cursor is scoped to the server call only and is restored before the grid is
        // filled.
        widgets::WaitCursor wait;
        m_rows = client::ConnectionAccountSets(m_connection).listAccountSets();
    }
    // Example: with rows A, B, C and current "B", row 1 becomes current; with "" or "Z", row 0
    // does.
    int currentRow = 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        m_model->appendRow({new QStandardItem(m_rows.at(i).code), new QStandardItem(m_rows.at(i).name)});
        if (!current.isEmpty() && m_rows.at(i).code == current)
            currentRow = i;
    }
    if (!m_rows.isEmpty())
        m_grid->setCurrentIndex(m_model->index(currentRow, 0));
}

// The base dialog never refuses a delete.
bool AccountSetDialog::refuseDelete(const QString &)
{
    return false;
}

void AccountSetDialog::newAccountSet()
{
    client::ConnectionAccountSets service(m_connection);
    TNewZTFrm dialog(codes(), this);
    // The callback captures service and dialog by reference; this is valid because exec() is modal
    // and returns before either goes out of scope.
    dialog.setSubmit([&](const remote::AccountSetInfo &info) {
        return submitAsAdministrator(service, &dialog, QStringLiteral("新建帐套出错！"), [&] {
            widgets::WaitCursor wait;
            service.createAccountSet(info);
        });
    });
    // After a create the new code becomes the current row.
    if (dialog.exec() == QDialog::Accepted)
        loadAccountSets(dialog.info().code);
}

void AccountSetDialog::deleteAccountSet()
{
    if (m_rows.isEmpty())
        return;
    const QString code = currentCode();
    if (refuseDelete(code))
        return;
    // The confirmation shows the name, but the delete itself uses the code read above.
    const QString question = QStringLiteral("真的要删除<") + currentName() + QStringLiteral(">帐套吗？");
    if (widgets::messageBox(question, QStringLiteral("提醒"), MessageIcon::Question,
                            MessageButton::Ok | MessageButton::Cancel) != MessageButton::Ok)
        return;
    try {
        client::ConnectionAccountSets service(m_connection);
        // If the password prompt is cancelled, nothing changed and nothing is reloaded.
        if (!asAdministrator(service, this, [&] {
                widgets::WaitCursor wait;
                service.deleteAccountSet(code);
            }))
            return;
    } catch (const DataError &e) {
        // After a refused delete the list is read again with the same code kept current, so the
        // row the user chose stays selected if it still exists.
        widgets::showMessage(accountSetFailure(QStringLiteral("删除帐套出错！"), e.message()));
        loadAccountSets(code);
        return;
    }
    // After a successful delete the deleted code is gone, so the first row becomes current.
    loadAccountSets();
}

void AccountSetDialog::renameAccountSet()
{
    if (m_rows.isEmpty())
        return;
    const QString code = currentCode();
    client::ConnectionAccountSets service(m_connection);
    TEditZTFrm dialog(currentName(), this);
    dialog.setSubmit([&](const QString &name) {
        return submitAsAdministrator(service, &dialog, QStringLiteral("修改帐套名称出错！"), [&] {
            widgets::WaitCursor wait;
            service.renameAccountSet(code, name);
        });
    });
    // The dialog closes with Accepted only after the server has taken the name, so the signal
    // reports a completed rename.
    if (dialog.exec() != QDialog::Accepted)
        return;
    loadAccountSets(code);
    emit accountSetRenamed(code, dialog.name());
}

} // namespace lm::shell
