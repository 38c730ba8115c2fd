#pragma once

#include <QString>
#include <QVariant>

namespace lm::client {

// The name (MC) of the money account with this ID in the data module's account list (Zh, which
// the caller has opened): what the account drop-downs show for it. Empty for a null ID or an
// account the list does not hold.
QString moneyAccountName(const QVariant &id);

} // namespace lm::client
