#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QString>

#include <functional>

namespace lm::client {

class TData;

// Text of a numeric column that shows 0 as an empty cell and every other value through the
// column's display format. Attach it as the field's OnGetText.
void ZeroToEmpty(Field &field, QString &text, bool displayText);

// The next free ID of a table: one above the largest positive ID on the server and in the
// rows the dataset holds (rows not yet applied included), 1 for an empty table.
qint64 nextFreeId(TData &data, ClientDataSet &dataSet, const QString &table);

// Before a new row is saved: while the dataset is inserting, its ID becomes the next free ID
// of the table named like the dataset. Attach as BeforePost:
//   ds.events().beforePost = [&data](ClientDataSet &ds) { SetID(data, ds); };
void SetID(TData &data, ClientDataSet &dataSet);

// ApplyUpdates for tables whose new rows take max(ID) + 1: a new row refused because another
// client took its ID meanwhile gets the next free ID and the changes are sent again, a few
// times at most, so two clients saving at once both succeed. Other refusals, and a clash
// that persists, reach the dataset's OnReconcileError as usual. Returns the rows refused.
int applyUpdatesWithFreshIds(TData &data, ClientDataSet &dataSet, int maxErrors, const QString &table = {});
// The same for a key column the caller numbers itself: nextKey gives the next free key (asked
// again after every lost race).
int applyUpdatesWithFreshKeys(ClientDataSet &dataSet, int maxErrors, const QString &keyField,
                              const std::function<qint64()> &nextKey);

} // namespace lm::client
