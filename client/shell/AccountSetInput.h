#pragma once

#include <QStringList>

namespace lm::shell {

// The checks of the create and restore dialogs before they close with OK. Shows the message
// of the first failed check and returns false. A code already in the directory is refused
// (compared without regard to case, as folder names are): two rows sharing one folder would
// let deleting one company's books delete the other's.
bool acceptAccountSetInput(const QString &code, const QString &name, const QStringList &existingCodes);

// A failed account-set operation: the operation's own message, with the server's reason on
// the line below. A reason the server already worded as such a failure is shown as it stands.
QString accountSetFailure(const QString &message, const QString &reason);

} // namespace lm::shell
