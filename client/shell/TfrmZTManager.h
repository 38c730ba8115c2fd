#pragma once

#include "client/shell/AccountSetDialog.h"

namespace lm::shell {

// "帐套管理": create, rename and delete account sets from the main window. It never switches
// the open account set, and refuses to delete it.
class TfrmZTManager : public AccountSetDialog
{
    Q_OBJECT

public:
    explicit TfrmZTManager(client::ClientConnection &connection, QWidget *parent = nullptr);

protected:
    void formShow() override;
    bool refuseDelete(const QString &code) override;
};

} // namespace lm::shell
