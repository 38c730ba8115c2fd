#pragma once

#include "platform/core/DataTypes.h"

#include <QByteArray>

// Fetched rows in CBOR, written and read directly rather than through a QCborValue tree: a
// fetch can carry hundreds of thousands of values and is the one call where the difference
// is felt. The form is { "columns": [column...], "rows": [[value...]...] } with definite
// lengths, and every value in a row a scalar (null, boolean, number, text, bytes).
namespace lm::remote::wire {

QByteArray encodeRowSet(const RowSet &rows);
// Throws ProtocolError for anything that is not such a map, or a row whose width does not
// match the columns.
RowSet decodeRowSet(const QByteArray &cbor);

} // namespace lm::remote::wire
