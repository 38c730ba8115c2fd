#pragma once

#include "client/shell/AccountSetDialog.h"

class QPushButton;

namespace lm::shell {

// The account-set choice of start-up. Creating it connects to the server; start-up shows it
// only when that worked.
class TfrmZTLogin : public AccountSetDialog
{
    Q_OBJECT

public:
    TfrmZTLogin(client::ClientConnection &connection, const QString &sysConfigFile, QWidget *parent = nullptr);

    bool connected() const { return m_connected; }

protected:
    void formShow() override;

private:
    void choose();

    QPushButton *m_ok;
    bool m_connected = false;
};

} // namespace lm::shell
