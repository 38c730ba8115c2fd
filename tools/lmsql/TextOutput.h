#pragma once

#include "platform/core/DataTypes.h"

#include <QTextStream>

namespace lm::tools {

// A value as one tab-separated cell: null is empty; a real number is written exactly as the
// database holds it, in plain notation (100000, 0.1, 1234.5); tabs, line breaks and
// backslashes in text are escaped so that every row stays on one line; blobs are written x'hex'.
QString cellText(const QVariant &value);

// A header line with the column names, then one line per row.
void printRows(QTextStream &out, const RowSet &rows);

// Whether a statement returns rows (select, with, values, pragma, explain), judged by its
// first word after blanks and comments.
bool returnsRows(const QString &sql);

} // namespace lm::tools
