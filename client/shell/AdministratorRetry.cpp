/*
 * Wraps account-set calls so that a password-required answer leads to a prompt, authorization, and
 * a retry of the same call, repeated until the call succeeds or the user cancels.
 */
#include "client/shell/AdministratorRetry.h"

#include "client/shell/AccountSetForms.h"
#include "client/shell/AccountSetInput.h"
#include "platform/remote/AccountSetService.h"
#include "platform/remote/Protocol.h"
#include "platform/widgets/Messages.h"

namespace lm::shell {

namespace {

// Asks until the server takes a password; false when the user cancels.
bool authorize(remote::AccountSetService &service, QWidget *parent)
{
    // A fresh prompt each time, so a retry starts with an empty password field.
    for (;;) {
        AdministratorPasswordPrompt dialog(parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        try {
            service.authorizeAdministrator(dialog.password());
            return true;
        } catch (const ConnectionError &) {
            throw;
        } catch (const DataError &e) {
            widgets::showMessage(e.message());
        }
    }
}

} // namespace

bool asAdministrator(remote::AccountSetService &service, QWidget *parent, const std::function<void()> &call)
{
    // After authorizing, the same call runs again; if the server still requires the password, the
    // loop prompts once more.
    for (;;) {
        try {
            call();
            return true;
        } catch (const remote::AdministratorPasswordRequired &) {
            if (!authorize(service, parent))
                return false;
        }
    }
}

bool submitAsAdministrator(remote::AccountSetService &service, QWidget *parent, const QString &failure,
                           const std::function<void()> &call)
{
    // Only DataError becomes a shown message; the password-required case is handled inside
    // asAdministrator.
    try {
        return asAdministrator(service, parent, call);
    } catch (const DataError &e) {
        widgets::showMessage(accountSetFailure(failure, e.message()));
        return false;
    }
}

} // namespace lm::shell
