#pragma once

#include "client/data/sql/Statement.h"

// Statements on a whole table named by the caller; the name goes into the text as it is.
// All go through Tmp.
namespace lm::client::sql {

// Every row and column of a table.
extern const Statement<QString> tableRows;
// Empties a table: "初始化" and the first line of a table script.
extern const Statement<QString> deleteAllRows;
// One row of a table script (TableToSqlScript): table, column names, and the values as SQL
// literals in the same order. Ends with a blank, as the script lines do.
extern const Statement<QString, QStringList, QStringList> scriptRow;
// The next free ID of a table: one past the largest positive ID, 1 for none.
extern const Statement<QString> nextFreeId;

} // namespace lm::client::sql
