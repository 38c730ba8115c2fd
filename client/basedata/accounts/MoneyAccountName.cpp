/*
 * Turns a money account ID into the name the data module's Zh list holds for it.
 */
#include "client/basedata/accounts/MoneyAccountName.h"

#include "client/data/TData.h"
#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

QString moneyAccountName(const QVariant &id)
{
    // An invalid or null ID returns empty without touching the data set.
    if (!id.isValid() || id.isNull())
        return QString();
    return Data().dataSet(QStringLiteral("Zh")).lookup(QStringLiteral("ID"), id, QStringLiteral("MC")).toString();
}

} // namespace lm::client
