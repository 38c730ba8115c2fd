#pragma once

#include "client/data/sql/Statement.h"

// Statements of the shared business functions (BusinessFunctions.h): stock on hand and code
// lists (document numbers are issued by the server). All go through Tmp.
namespace lm::client::sql {

// The signed stock-ledger sum of an item in a warehouse up to and including a date
// ("yyyy-mm-dd"; other text raises DataError). Arguments: item, date, warehouse.
extern const Statement<qint64, QString, qint64> stockOnHand;

// The entries of a code list: the TypeName of the children of the Pub_Project node so named.
extern const Statement<QString> codeList;

} // namespace lm::client::sql
