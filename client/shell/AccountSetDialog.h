#pragma once

#include "platform/remote/RemoteTypes.h"
#include "platform/widgets/Form.h"

class QAction;
class QHBoxLayout;
class QMenu;
class QStandardItemModel;
class QTableView;

namespace lm::client { class ClientConnection; }

namespace lm::shell {

// What both account-set dialogs share: the banner, the list of account sets ("帐套编码",
// "帐套名称", in the server's order) and the commands create, delete and rename in its
// context menu. Every command goes to the server at once and the list is read again; the
// create and rename dialogs stay open with what was typed when the server refuses it.
class AccountSetDialog : public widgets::Form
{
    Q_OBJECT

public:
    AccountSetDialog(client::ClientConnection &connection, const QString &bannerTitle, QWidget *parent);

    QString currentCode() const;
    QString currentName() const;
    QStringList codes() const;

    void newAccountSet();
    void deleteAccountSet();
    void renameAccountSet();

signals:
    // The server took a new name for the account set.
    void accountSetRenamed(const QString &code, const QString &name);

protected:
    // Reads every directory row from the server; the row with `current` becomes current
    // (the first row when it is empty or gone).
    void loadAccountSets(const QString &current = {});
    // A delete the dialog refuses before asking; the management dialog guards the open set.
    virtual bool refuseDelete(const QString &code);

    client::ClientConnection &m_connection;
    QTableView *m_grid;
    QStandardItemModel *m_model;
    QMenu *m_commands;
    QAction *m_actNew;
    QAction *m_actDelete;
    QAction *m_actRename;
    QHBoxLayout *m_buttons;

private:
    QList<remote::AccountSetInfo> m_rows;
};

} // namespace lm::shell
