#pragma once

#include "client/data/sql/Statement.h"

// Before a catalogue row is deleted: how many rows of each referencing table use it, one
// count per row of the result (a union of counts). Argument: the row's ID, or for user
// groups the group name. All go through the pooled Tmp datasets.
namespace lm::client::sql {

extern const Statement<qint64> itemReferences;            // HP
extern const Statement<qint64> itemCategoryReferences;    // HPLB
extern const Statement<qint64> customerReferences;        // CUST
extern const Statement<qint64> warehouseReferences;       // CK
extern const Statement<qint64> supplierReferences;        // PUR
extern const Statement<qint64> itemTypeReferences;        // ITEMTYPE
extern const Statement<qint64> departmentReferences;      // DEPT
extern const Statement<QString> userGroupReferences;      // YHZ
extern const Statement<qint64> moneyAccountReferences;    // ZH
extern const Statement<qint64> incomeExpenseCategoryReferences;   // SRZCLB

} // namespace lm::client::sql
