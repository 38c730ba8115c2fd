#pragma once

#include <QVariant>

namespace lm {

// A bound parameter in the form an engine stores it: an invalid QVariant (null), qint64,
// double, QString or QByteArray. Booleans become 0/1; dates become 'yyyy-MM-dd' and
// date-times 'yyyy-MM-dd hh:mm:ss' (the date alone at midnight), so that they compare as
// dates in any engine. Throws SqlError for a type no column could hold.
QVariant storageValue(const QVariant &value);

} // namespace lm
