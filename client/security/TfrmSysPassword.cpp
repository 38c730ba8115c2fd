/*
 * Runs the change-password dialog. OK calls confirm, which checks the old password against the one
 * held in the app context and compares the new password with its confirmation. It then executes
 * the change statement for the current user code, and only after that succeeds updates the held
 * password and closes as accepted. Any failure shows a message and leaves the dialog open.
 */
#include "client/security/TfrmSysPassword.h"

#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Security.h"
#include "platform/core/Errors.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/PasswordEdit.h"
#include "platform/widgets/WaitCursor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

TfrmSysPassword::TfrmSysPassword(QWidget *parent)
    : widgets::Form(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_old(new widgets::PasswordEdit)
    , m_new(new widgets::PasswordEdit)
    , m_confirm(new widgets::PasswordEdit)
    , m_ok(new QPushButton(QStringLiteral("确定(&O)")))
    , m_cancel(new QPushButton(QStringLiteral("取消(&C)")))
{
    setObjectName(QStringLiteral("frmSysPassword"));
    setWindowTitle(QStringLiteral("更改密码"));
    m_old->setObjectName(QStringLiteral("edtOld"));
    m_new->setObjectName(QStringLiteral("edtNew"));
    m_confirm->setObjectName(QStringLiteral("edtConfirm"));
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_ok->setDefault(true);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("原 密 码:"), m_old);
    fields->addRow(QStringLiteral("新 密 码:"), m_new);
    fields->addRow(QStringLiteral("核对密码:"), m_confirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    // SetFixedSize keeps the dialog at its layout's size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    on(m_ok, &QPushButton::clicked, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSysPassword::tell(const QString &text, bool warning)
{
    widgets::messageBox(text, QStringLiteral("更改密码"),
                        warning ? widgets::MessageIcon::Warning : widgets::MessageIcon::Information);
}

void TfrmSysPassword::confirm()
{
    AppContext &context = appContext();
    // Compared with the password kept in the app context; the server is not asked.
    if (m_old->text() != context.UserPassword) {
        tell(QStringLiteral("原口令输入错误，不能成功修改！"), true);
        return;
    }
    if (m_new->text() != m_confirm->text()) {
        tell(QStringLiteral("口令核对错误，不能成功修改！"), true);
        return;
    }
    try {
        widgets::WaitCursor wait;
        // A DataError from the statement is shown with its own text, the dialog stays open, and
        // the held password is unchanged.
        PooledDataSet command(Data());
        command->setCommandText(sql::changePassword(m_new->text(), context.UserCode));
        command->execute();
    } catch (const DataError &e) {
        tell(e.message(), true);
        return;
    }
    // Updated only after the statement succeeded, so a later change is checked against the new
    // password.
    context.UserPassword = m_new->text();
    tell(QStringLiteral("口令已成功修改，请紧记！"), false);
    accept();
}

} // namespace lm::client
