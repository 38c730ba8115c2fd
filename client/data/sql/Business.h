#pragma once

#include "client/data/sql/Statement.h"

#include <QVariant>

// Statements of the shared business functions (BusinessFunctions.h): document numbers,
// stock on hand, code lists. All go through Tmp.
namespace lm::client::sql {

// The document-number counter kept in MaxBillNo under a key (table key + yyyymm).
extern const Statement<QString> readBillCounter;
// Starts a month's counter at 2: number 1 goes to the caller.
extern const Statement<QString> startBillCounter;
// Sets the counter of a key to `next`, only while it still holds `read` (null: empty).
extern const Statement<QString, QVariant, qint64> advanceBillCounter;

// The signed stock-ledger sum of an item in a warehouse up to and including a date
// ("yyyy-mm-dd"; other text raises DataError). Arguments: item, date, warehouse.
extern const Statement<qint64, QString, qint64> stockOnHand;

// The entries of a code list: the TypeName of the children of the Pub_Project node so named.
extern const Statement<QString> codeList;

} // namespace lm::client::sql
