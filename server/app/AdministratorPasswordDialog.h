#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace lm::server {

class AdministratorPassword;

// "设置管理员密码": the new server administrator password typed twice; empty clears it.
class AdministratorPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AdministratorPasswordDialog(AdministratorPassword &password, QWidget *parent = nullptr);

    // Stores the password when both entries agree; otherwise says why and stays open.
    void accept() override;

private:
    AdministratorPassword &m_password;
    QLineEdit *m_edtPassword;
    QLineEdit *m_edtConfirm;
    QLabel *m_lblError;
};

} // namespace lm::server
