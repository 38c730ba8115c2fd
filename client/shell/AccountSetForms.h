#pragma once

#include "platform/remote/RemoteTypes.h"
#include "platform/widgets/Form.h"

#include <functional>

class QLineEdit;

namespace lm::shell {

// What the account-set dialogs do with their input when OK passes the checks: send it to the
// server. false (the refusal already shown) keeps the dialog open with what was typed.
template<class Input>
using Submit = std::function<bool(const Input &)>;

// The create and restore dialogs: code and name of an account set (and, for a new one, its
// company); OK runs acceptAccountSetInput against `existingCodes`, then submits.
class AccountSetInfoForm : public widgets::Form
{
    Q_OBJECT

public:
    // company empty without the company field.
    remote::AccountSetInfo info() const;
    void setSubmit(Submit<remote::AccountSetInfo> submit) { m_submit = std::move(submit); }

protected:
    struct Texts
    {
        QString objectName;
        QString title;
        QString codeHint;   // beside the code: what it is
        QString okText;
        bool company;       // the 单位名称 field
    };

    AccountSetInfoForm(const QStringList &existingCodes, const Texts &texts, QWidget *parent);

private:
    QStringList m_existing;
    Submit<remote::AccountSetInfo> m_submit;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLineEdit *m_company = nullptr;
};

// "新建帐套": code, name and company of a new account set.
class TNewZTFrm : public AccountSetInfoForm
{
    Q_OBJECT

public:
    TNewZTFrm(const QStringList &existingCodes, QWidget *parent = nullptr);
};

// "修改帐套": the new name of an account set; code and folder never change.
class TEditZTFrm : public widgets::Form
{
    Q_OBJECT

public:
    TEditZTFrm(const QString &name, QWidget *parent = nullptr);
    QString name() const;
    void setSubmit(Submit<QString> submit) { m_submit = std::move(submit); }

private:
    Submit<QString> m_submit;
    QLineEdit *m_name;
};

// "帐套恢复": code (the folder name) and name under which a backup is registered.
class THuiFZTFrm : public AccountSetInfoForm
{
    Q_OBJECT

public:
    THuiFZTFrm(const QStringList &existingCodes, QWidget *parent = nullptr);
};

// "服务器管理员密码": asked when the server needs its administrator password for an
// account-set operation (create, rename, delete, backup, restore).
class AdministratorPasswordPrompt : public widgets::Form
{
    Q_OBJECT

public:
    explicit AdministratorPasswordPrompt(QWidget *parent = nullptr);
    QString password() const;

private:
    QLineEdit *m_password;
};

} // namespace lm::shell
