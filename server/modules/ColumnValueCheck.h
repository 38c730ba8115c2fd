#pragma once

#include "platform/core/DataTypes.h"

#include <QString>
#include <QVariant>

namespace lm::server {

// Why a client's value cannot go into a column, as a message naming the column, or empty when
// it can. By the column's declared type: whole numbers for integer columns, numbers for float
// columns, 0, 1, -1 or true/false for boolean ones, a date 'yyyy-mm-dd' for date columns, a
// date with an optional time for date-time ones, text no wider than a text column. Numbers
// written as text pass where the number would. A null always passes (the table's NOT NULL
// decides).
QString columnValueProblem(const ColumnInfo &column, const QVariant &value);

} // namespace lm::server
