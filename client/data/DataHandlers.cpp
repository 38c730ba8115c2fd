#include "client/data/DataHandlers.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Tables.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Value.h"

#include <QRandomGenerator>

#include <algorithm>

namespace lm::client {

namespace {

// Every lost race means that another client's row went in, so the bound only stops a table
// that someone keeps filling faster than this client can ask.
constexpr int kApplyAttempts = 40;

// A row that lost the race for max(ID) + 1 once takes the next one; losing again means others
// keep saving, and as they take max(ID) + 1 themselves, aiming exactly there would lose again
// and again: later tries aim a little above it. The IDs skipped are never needed.
qint64 spreadAbove(qint64 next, int attempt)
{
    return next + QRandomGenerator::global()->bounded(std::min(attempt - 1, 8) + 1);
}

const QString kId = QStringLiteral("ID");

} // namespace

void ZeroToEmpty(Field &field, QString &text, bool)
{
    const double value = field.asFloat();
    if (value == 0)
        text.clear();
    else
        text = field.displayFormat().isEmpty() ? formatGeneral(value) : formatFloat(value, field.displayFormat());
}

qint64 nextFreeId(TData &data, ClientDataSet &dataSet, const QString &table)
{
    qint64 next = VarToInt64Def(
        QueryScalar(data, sql::nextFreeId(table)));
    const Field *id = dataSet.findField(kId);
    if (!id || !dataSet.isActive())
        return next;
    // The row being inserted (no bookmark yet) is the one the ID is for.
    for (int row = 0; row < dataSet.displayRowCount(); ++row)
        if (!dataSet.displayRowBookmark(row).isNull())
            dataSet.readDisplayRow(row, [&] { next = std::max(next, id->asInteger() + 1); });
    return next;
}

void SetID(TData &data, ClientDataSet &dataSet)
{
    if (!dataSet.isInserting())
        return;
    dataSet.fieldByName(kId)->setAsInteger(nextFreeId(data, dataSet, dataSet.name()));
}

int applyUpdatesWithFreshIds(TData &data, ClientDataSet &dataSet, int maxErrors, const QString &table)
{
    const QString tableName = table.isEmpty() ? dataSet.name() : table;
    return applyUpdatesWithFreshKeys(dataSet, maxErrors, kId, [&] { return nextFreeId(data, dataSet, tableName); });
}

int applyUpdatesWithFreshKeys(ClientDataSet &dataSet, int maxErrors, const QString &keyField,
                              const std::function<qint64()> &nextKey)
{
    const auto reconcile = dataSet.events().onReconcileError;
    for (int attempt = 1;; ++attempt) {
        QList<Bookmark> clashes;
        if (attempt < kApplyAttempts) {
            dataSet.events().onReconcileError = [&](ClientDataSet &ds, ReconcileError &error, ReconcileAction &action) {
                // The server found a row under the new row's key: someone else took the ID.
                if (error.kind == remote::ChangeKind::Insert && !error.currentValues.isEmpty()) {
                    clashes.append(error.record);
                    action = ReconcileAction::Skip;
                } else if (reconcile) {
                    reconcile(ds, error, action);
                }
            };
        }
        int refused = 0;
        try {
            refused = dataSet.applyUpdates(maxErrors);
        } catch (...) {
            dataSet.events().onReconcileError = reconcile;
            throw;
        }
        dataSet.events().onReconcileError = reconcile;
        if (clashes.isEmpty())
            return refused;

        // Renumber without the window's hooks: this is no edit of the user's.
        const DataSetEvents hooks = dataSet.events();
        dataSet.setEvents({});
        try {
            for (const Bookmark &row : clashes) {
                dataSet.gotoBookmark(row);
                dataSet.edit();
                dataSet.fieldByName(keyField)->setAsInteger(spreadAbove(nextKey(), attempt));
                dataSet.post();
            }
        } catch (...) {
            dataSet.setEvents(hooks);
            throw;
        }
        dataSet.setEvents(hooks);
    }
}

} // namespace lm::client
