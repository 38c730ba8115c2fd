#pragma once

#include "platform/remote/RemoteTypes.h"

#include <QStringList>

#include <functional>

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// Sends every pending change of the dataset (maxErrors as ApplyUpdates takes it; -1: no
// limit). A refusal is shown with the server's message, unless the dataset's own reconcile
// hook has reported it, and the result is false; the refused rows stay pending.
bool applyPending(ClientDataSet &dataSet, int maxErrors);
// As applyPending, for new rows whose key the window numbers (the next free code): a new row
// refused because another client took its key meanwhile takes the next one from nextKey and is
// sent again, so the user sees one save (applyUpdatesWithFreshKeys).
bool applyPendingWithFreshKeys(ClientDataSet &dataSet, int maxErrors, const QString &keyField,
                               const std::function<qint64()> &nextKey);

// As applyPending, with statements that must be written together with the rows: the
// statements run first (through pTmp of the dataset's module), then the changes, all in one
// server transaction. A refused row is shown as applyPending shows it; any other failure
// raises DataError with the server's reason. On failure nothing is written and every change
// stays pending.
bool applyPendingWith(ClientDataSet &dataSet, const QStringList &statements, int maxErrors);
// The same with steps of any kind before the changes: statements, and change sets of other
// tables (a row that carries bytes a statement cannot). With keyClash given, a new row refused
// because a row stands under its key already (the dataset's or one a step adds: another client
// took the ID) is not reported: *keyClash becomes true and the result is false, nothing written.
bool applyPendingWith(ClientDataSet &dataSet, QList<remote::BatchStep> steps, int maxErrors, bool *keyClash = nullptr);

// The statements as execute steps through pTmp of the module.
QList<remote::BatchStep> executeSteps(const QStringList &statements, remote::Module module = remote::Module::Datas);

} // namespace lm::client
