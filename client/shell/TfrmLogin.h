#pragma once

#include "platform/widgets/Form.h"

class QPushButton;

namespace lm { class ClientDataSet; }
namespace lm::client { class ClientPaths; class TData; }
namespace lm::widgets { class LookupComboBox; class PasswordEdit; }

namespace lm::shell {

// "用户登录". Creating it opens the chosen account set on the server; start-up shows it only
// when that worked. The server checks the code and password. Wrong codes and wrong passwords
// are counted apart; the fifth of either ends the dialog with Cancel, as does a login call
// that fails (the server closes the connection after ten failures). The first start on this
// computer (no System folder) runs after the first successful login.
class TfrmLogin : public widgets::Form
{
    Q_OBJECT

public:
    TfrmLogin(client::TData &data, const client::ClientPaths &paths, QWidget *parent = nullptr);

    bool accountSetOpened() const { return m_opened; }
    int wrongCodes() const { return m_wrongCodes; }
    int wrongPasswords() const { return m_wrongPasswords; }

protected:
    void formShow() override;
    void formClose(int result) override;

private:
    void openUsers();
    bool firstRun();
    void updateOk();
    void confirm();

    client::TData &m_data;
    const client::ClientPaths &m_paths;
    ClientDataSet *m_users;
    widgets::LookupComboBox *m_code;
    widgets::PasswordEdit *m_password;
    QPushButton *m_ok;
    bool m_opened = false;
    int m_wrongCodes = 0;
    int m_wrongPasswords = 0;
};

} // namespace lm::shell
