/*
 * Collects a new administrator password twice and hands it to the AdministratorPassword object on
 * OK. The constructor only builds the widgets and connects the button box to accept and reject.
 * The accept override checks that both entries match, then calls set. A DataError from set is
 * shown in the red label, and the dialog stays open.
 */
#include "server/app/AdministratorPasswordDialog.h"

#include "server/modules/AdministratorPassword.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lm::server {

AdministratorPasswordDialog::AdministratorPasswordDialog(AdministratorPassword &password, QWidget *parent)
    : QDialog(parent), m_password(password)
{
    setObjectName(QStringLiteral("dlgAdminPassword"));
    setWindowTitle(QStringLiteral("设置管理员密码"));

    m_edtPassword = new QLineEdit(this);
    m_edtPassword->setObjectName(QStringLiteral("edtPassword"));
    m_edtPassword->setEchoMode(QLineEdit::Password);
    m_edtConfirm = new QLineEdit(this);
    m_edtConfirm->setObjectName(QStringLiteral("edtConfirm"));
    m_edtConfirm->setEchoMode(QLineEdit::Password);
    m_lblError = new QLabel(this);
    m_lblError->setObjectName(QStringLiteral("lblError"));
    m_lblError->setStyleSheet(QStringLiteral("color: red"));
    m_lblError->setWordWrap(true);
    // Hidden until accept has an error to report, so the layout leaves no space for it at first.
    m_lblError->hide();

    auto *hint = new QLabel(QStringLiteral("管理员密码保护建立、改名、删除、备份和恢复帐套。留空则清除密码。"), this);
    hint->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("新密码："), m_edtPassword);
    form->addRow(QStringLiteral("再输入一次："), m_edtConfirm);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AdministratorPasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AdministratorPasswordDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(m_lblError);
    layout->addWidget(buttons);
}

void AdministratorPasswordDialog::accept()
{
    // Checked before set is called, so a mismatch leaves the stored password untouched. Focus
    // returns to the confirm field with its text selected for retyping.
    if (m_edtPassword->text() != m_edtConfirm->text()) {
        m_lblError->setText(QStringLiteral("两次输入的密码不一致"));
        m_lblError->show();
        m_edtConfirm->selectAll();
        m_edtConfirm->setFocus();
        return;
    }
    try {
        // If set throws DataError, the dialog stays open and shows its message, so the caller sees
        // Accepted only after a successful store.
        m_password.set(m_edtPassword->text());
    } catch (const DataError &e) {
        m_lblError->setText(e.message());
        m_lblError->show();
        return;
    }
    QDialog::accept();
}

} // namespace lm::server
