#pragma once

#include "platform/core/DataTypes.h"

#include <QString>
#include <QStringList>

namespace lm {
class ClientDataSet;
class Field;
}

namespace lm::client {

// The next document number: prefix + year + month of `date` ("yyyy-mm-dd") + a counter of
// 4 digits (5 for the prefix "X") that restarts every month for every table key, kept in
// MaxBillNo under key + year + month. The server issues it in one transaction through the
// session of `ds` (normally Tmp), so two clients never receive the same number, however many
// ask at once, and a number is returned only once its counter has moved on. A month whose
// counter is past 9999 (99999 for "X") is refused with DataError and the counter stays.
// Server errors propagate.
QString NextBillNo(const QString &prefix, const QString &date, const QString &key, ClientDataSet &ds);

// A document's ID: the integer formed by its number from the first digit (or comma) to the
// end (CS2008080001 -> 2008080001). DataError when the number is empty, has no digit, or the
// rest is not an integer within the 32-bit range.
int billNoId(const QString &number);

// Stock on hand of an item in a warehouse up to and including `date`: the signed sum of the
// stock ledger; 0 without ledger rows. The IDs must be integers (DataError otherwise).
double StockOnHand(const QString &itemId, const QString &date, const QString &warehouseId, ClientDataSet &ds);

// Appends the entries of the code list `name` (the TypeName of the children of the
// Pub_Project node named so), in the order the server returns them. The list is not cleared.
void LoadCodeList(QStringList &list, const QString &name, ClientDataSet &ds);

// Clears the list, then appends the first column of every row of the select as text.
void FillListFromQuery(QStringList &list, const QString &select, ClientDataSet &ds);

// Field kinds as callers number them.
enum class AddFieldKind { Data = 0, Calculated = 1, Lookup = 2, InternalCalc = 3, Aggregate = 4 };

// Adds a field named `name` (also its label) after the last field unless the dataset has
// one; the dataset is closed first. A lookup field is made as a calculated text field.
// Returns the field (the existing one when there was one). Aggregate fields are not
// supported (DataError).
Field *AddField(const QString &name, ClientDataSet &ds, AddFieldKind kind, FieldType type, int size = 0);

} // namespace lm::client
