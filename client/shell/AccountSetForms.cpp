/*
 * Builds the small modal account-set dialogs (create, rename, restore and the administrator
 * password prompt) from a shared grid-of-fields layout and a button row. Each dialog connects its
 * own OK handler. The create and restore forms check their input with acceptAccountSetInput, then
 * pass it to the optional submit callback. The dialog closes only when that callback returns true
 * or no callback is set, so a refusal leaves what was typed in place.
 */
#include "client/shell/AccountSetForms.h"

#include "client/shell/AccountSetInput.h"
#include "platform/widgets/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lm::shell {

namespace {

// Each call appends a label, an edit and an optional red hint on a new grid row, so fields appear
// in call order.
QLineEdit *addField(QGridLayout *grid, const QString &label, const QString &name, const QString &hint = {})
{
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(label), row, 0);
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMinimumWidth(200);
    grid->addWidget(edit, row, 1);
    if (!hint.isEmpty()) {
        auto *red = new QLabel(hint);
        red->setStyleSheet(QStringLiteral("color: red;"));
        grid->addWidget(red, row, 2);
    }
    return edit;
}

// Fields above, the two buttons below on the right; returns the OK button.
QPushButton *buildButtons(QDialog *dialog, QGridLayout *grid, const QString &okText)
{
    auto *ok = new QPushButton(okText);
    ok->setObjectName(QStringLiteral("btnOK"));
    // Neither button is auto-default, so pressing Enter in a field does not press OK or Cancel.
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);
    // Only Cancel is wired here; the caller connects OK to its own checks.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(dialog);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The fixed size is taken from the finished layout, so every field must be added to the grid
    // before this call.
    dialog->setFixedSize(dialog->sizeHint());
    return ok;
}

} // namespace

AccountSetInfoForm::AccountSetInfoForm(const QStringList &existingCodes, const Texts &texts, QWidget *parent)
    : Form(parent)
    , m_existing(existingCodes)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.title);
    auto *grid = new QGridLayout;
    m_code = addField(grid, QStringLiteral("帐套代码"), QStringLiteral("AccountNo"), texts.codeHint);
    m_name = addField(grid, QStringLiteral("帐套名称"), QStringLiteral("AccountName"));
    // Without the company field, m_company stays nullptr, and info() returns an empty company.
    if (texts.company)
        m_company = addField(grid, QStringLiteral("单位名称"), QStringLiteral("CompanyName"));
    QPushButton *ok = buildButtons(this, grid, texts.okText);
    // The checks run first and the submit only if they pass; a false submit leaves the dialog
    // open.
    on(ok, &QPushButton::clicked, [this] {
        if (acceptAccountSetInput(m_code->text(), m_name->text(), m_existing) && (!m_submit || m_submit(info())))
            accept();
    });
}

remote::AccountSetInfo AccountSetInfoForm::info() const
{
    return {m_code->text(), m_name->text(), m_company ? m_company->text() : QString()};
}

TNewZTFrm::TNewZTFrm(const QStringList &existingCodes, QWidget *parent)
    : AccountSetInfoForm(existingCodes,
                         {.objectName = QStringLiteral("NewZTFrm"),
                          .title = QStringLiteral("新建帐套"),
                          .codeHint = QStringLiteral("（字母或数字）"),
                          .okText = QStringLiteral("创建"),
                          .company = true},
                         parent)
{
}

TEditZTFrm::TEditZTFrm(const QString &name, QWidget *parent)
    : Form(parent)
{
    setObjectName(QStringLiteral("EditZTFrm"));
    setWindowTitle(QStringLiteral("修改帐套"));
    auto *grid = new QGridLayout;
    m_name = addField(grid, QStringLiteral("帐套名称"), QStringLiteral("AccountName"));
    m_name->setText(name);
    QPushButton *ok = buildButtons(this, grid, QStringLiteral("确定"));
    // Renaming only requires a non-empty name; codes are not checked because the code does not
    // change.
    on(ok, &QPushButton::clicked, [this] {
        if (m_name->text().isEmpty())
            widgets::showMessage(QStringLiteral("帐套名称不能为空"));
        else if (!m_submit || m_submit(this->name()))
            accept();
    });
}

QString TEditZTFrm::name() const
{
    return m_name->text();
}

THuiFZTFrm::THuiFZTFrm(const QStringList &existingCodes, QWidget *parent)
    : AccountSetInfoForm(existingCodes,
                         {.objectName = QStringLiteral("HuiFZTFrm"),
                          .title = QStringLiteral("帐套恢复"),
                          .codeHint = QStringLiteral("（目录名称）"),
                          .okText = QStringLiteral("恢复"),
                          .company = false},
                         parent)
{
}

AdministratorPasswordPrompt::AdministratorPasswordPrompt(QWidget *parent)
    : Form(parent)
{
    setObjectName(QStringLiteral("AdministratorPasswordPrompt"));
    setWindowTitle(QStringLiteral("服务器管理员密码"));
    auto *grid = new QGridLayout;
    m_password = addField(grid, QStringLiteral("管理员密码"), QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    QPushButton *ok = buildButtons(this, grid, QStringLiteral("确定"));
    // The password is not checked here; the caller sends it to the server, and the server's answer
    // decides.
    on(ok, &QPushButton::clicked, [this] { accept(); });
}

QString AdministratorPasswordPrompt::password() const
{
    return m_password->text();
}

} // namespace lm::shell
