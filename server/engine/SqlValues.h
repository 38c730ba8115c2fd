#pragma once

#include <QVariant>
#include <QVariantMap>

namespace lm {

// A bound parameter in the form an engine stores it: an invalid QVariant (null), qint64,
// double, QString or QByteArray. Booleans become 0/1; dates become 'yyyy-MM-dd' and
// date-times 'yyyy-MM-dd hh:mm:ss' (the date alone at midnight), so that they compare as
// dates in any engine. Throws SqlError for a type no column could hold.
QVariant storageValue(const QVariant &value);

// The value given for the statement's parameter `name` (without its ':'): names compare
// without regard to case, as every other name in a statement does. Throws SqlError naming
// `written` (the parameter as the statement writes it) and the statement when none is given.
const QVariant &namedParameter(const QVariantMap &params, const QString &name, const QString &written,
                               const QString &sql);

} // namespace lm
