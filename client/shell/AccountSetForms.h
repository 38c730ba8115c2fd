#pragma once

#include "platform/remote/RemoteTypes.h"
#include "platform/widgets/Form.h"

class QLineEdit;

namespace lm::shell {

// "新建帐套": code, name and company of a new account set.
class TNewZTFrm : public widgets::Form
{
    Q_OBJECT

public:
    TNewZTFrm(const QStringList &existingCodes, QWidget *parent = nullptr);
    remote::AccountSetInfo info() const;

private:
    QStringList m_existing;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_company;
};

// "修改帐套": the new name of an account set; code and folder never change.
class TEditZTFrm : public widgets::Form
{
    Q_OBJECT

public:
    TEditZTFrm(const QString &name, QWidget *parent = nullptr);
    QString name() const;

private:
    QLineEdit *m_name;
};

// "帐套恢复": code (the folder name) and name under which a backup is registered.
class THuiFZTFrm : public widgets::Form
{
    Q_OBJECT

public:
    THuiFZTFrm(const QStringList &existingCodes, QWidget *parent = nullptr);
    remote::AccountSetInfo info() const;

private:
    QStringList m_existing;
    QLineEdit *m_code;
    QLineEdit *m_name;
};

// "服务器管理员密码": asked when the server needs its administrator password for an
// account-set operation (create, rename, delete, backup, restore).
class TAdminPasswordFrm : public widgets::Form
{
    Q_OBJECT

public:
    explicit TAdminPasswordFrm(QWidget *parent = nullptr);
    QString password() const;

private:
    QLineEdit *m_password;
};

} // namespace lm::shell
