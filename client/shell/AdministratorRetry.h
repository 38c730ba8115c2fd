#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace lm::remote { class AccountSetService; }

namespace lm::shell {

// Runs an account-set call of the dialogs. When the server answers that the call needs its
// administrator password, asks for it ("服务器管理员密码"), authorizes the session with it and
// runs the call again; a wrong password shows the server's message and asks again. Returns
// false when the user cancels the password dialog: the call has changed nothing then. Other
// failures reach the caller as they are.
bool asAdministrator(remote::AccountSetService &service, QWidget *parent, const std::function<void()> &call);

// asAdministrator() for a dialog's OK: a failure is shown as `failure` with the server's
// reason below (accountSetFailure) and gives false, as does a cancelled password.
bool submitAsAdministrator(remote::AccountSetService &service, QWidget *parent, const QString &failure,
                           const std::function<void()> &call);

} // namespace lm::shell
