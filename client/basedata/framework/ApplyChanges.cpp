/*
 * Sends a dataset's pending changes to the server and reports the rows it refuses. applyPending
 * and applyPendingWithFreshKeys leave the sending to the dataset's own apply (applyUpdates or
 * applyUpdatesWithFreshKeys). applyPendingWith instead appends the dataset's delta after the
 * caller's steps, runs the whole batch in one server call, and hands the last apply result back to
 * the dataset. Whenever rows stay refused, each path ends in reportRefusedRows, which shows them
 * only when no reconcile hook is installed.
 */
#include "client/basedata/framework/ApplyChanges.h"

#include "client/data/DataHandlers.h"
#include "client/data/ui/ReconcileDialog.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

namespace {

// The refused rows of the last apply, unless the dataset's reconcile hook has reported them.
bool reportRefusedRows(ClientDataSet &dataSet, bool hookReports)
{
    // With a hook installed, the hook has already reported each refusal during the apply, so
    // showing them here as well would report them twice.
    if (!hookReports)
        showApplyErrors(dataSet);
    return false;
}

// Whether the server found a row under the key of a new row of an Apply step.
bool newKeyTaken(const QList<remote::BatchStep> &steps, const remote::BatchResult &result)
{
    // Index into result.applies. It advances only on Apply steps because the result holds one
    // entry per Apply step, in step order.
    qsizetype apply = 0;
    for (const remote::BatchStep &step : steps) {
        if (step.kind != remote::BatchStep::Apply)
            continue;
        // There are fewer results than Apply steps, so the batch stopped before this step and no
        // clash can be read from it.
        if (apply >= result.applies.size())
            return false;
        for (const remote::RefusedRow &refused : result.applies.at(apply++).refused) {
            // A clash is an Insert change that was refused together with the server's current
            // values of the row. For example, refused.change 2 pointing at an Insert means another
            // client saved that key first. Indexes outside the delta are skipped.
            if (refused.change >= 0 && refused.change < step.delta.changes.size()
                && step.delta.changes.at(refused.change).kind == remote::ChangeKind::Insert && !refused.currentValues.isEmpty())
                return true;
        }
    }
    return false;
}

} // namespace

bool applyPending(ClientDataSet &dataSet, int maxErrors)
{
    // With nothing pending there is nothing to send, so the call succeeds.
    if (dataSet.changeCount() == 0)
        return true;
    // Records whether the dataset's hook reports refusals itself; reportRefusedRows uses this to
    // decide whether to show them.
    const bool hookReports = bool(dataSet.events().onReconcileError);
    // Success needs both zero errors from applyUpdates and an empty error list. If either fails,
    // the rows go to the report.
    if (dataSet.applyUpdates(maxErrors) == 0 && dataSet.lastApplyErrors().isEmpty())
        return true;
    return reportRefusedRows(dataSet, hookReports);
}

bool applyPendingWithFreshKeys(ClientDataSet &dataSet, int maxErrors, const QString &keyField,
                               const std::function<qint64()> &nextKey)
{
    if (dataSet.changeCount() == 0)
        return true;
    const bool hookReports = bool(dataSet.events().onReconcileError);
    // Same test as applyPending, but inserts refused for a taken key are first retried under keys
    // from nextKey.
    if (applyUpdatesWithFreshKeys(dataSet, maxErrors, keyField, nextKey) == 0 && dataSet.lastApplyErrors().isEmpty())
        return true;
    return reportRefusedRows(dataSet, hookReports);
}

QList<remote::BatchStep> executeSteps(const QStringList &statements, remote::Module module)
{
    QList<remote::BatchStep> steps;
    for (const QString &statement : statements) {
        remote::BatchStep step;
        step.kind = remote::BatchStep::Execute;
        // Every statement runs through the pTmp provider of the given module.
        step.execute = {module, QStringLiteral("pTmp"), statement};
        steps << step;
    }
    return steps;
}

bool applyPendingWith(ClientDataSet &dataSet, const QStringList &statements, int maxErrors)
{
    return applyPendingWith(dataSet, executeSteps(statements, dataSet.module()), maxErrors);
}

bool applyPendingWith(ClientDataSet &dataSet, QList<remote::BatchStep> steps, int maxErrors, bool *keyClash)
{
    // Without extra steps this is an ordinary apply.
    if (steps.isEmpty())
        return applyPending(dataSet, maxErrors);
    remote::DataService *service = dataSet.dataService();
    if (!service)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(dataSet.name()));
    // The delta goes after the caller's steps, so statements run before the rows and the dataset's
    // result is the last apply entry.
    const remote::Delta delta = dataSet.pendingChanges(maxErrors);
    if (!delta.changes.isEmpty()) {
        remote::BatchStep apply;
        apply.kind = remote::BatchStep::Apply;
        apply.delta = delta;
        steps << apply;
    }

    const remote::BatchResult result = service->batch(steps);
    // Only checked when the caller passed keyClash and the batch did not commit. The clash is not
    // shown, and the changes stay pending.
    if (keyClash && !result.committed && newKeyTaken(steps, result)) {
        *keyClash = true;
        return false;
    }
    const bool hookReports = bool(dataSet.events().onReconcileError);
    if (!delta.changes.isEmpty() && !result.applies.isEmpty()) {
        // The dataset's change set is the last step.
        const remote::ApplyResult &applied = result.applies.last();
        // The result goes back to the dataset only when the apply committed or refused rows. A
        // positive count from takeApplyResult means rows remain refused; they are reported and
        // nothing is raised.
        if ((applied.committed || !applied.refused.isEmpty()) && dataSet.takeApplyResult(delta, applied) > 0)
            return reportRefusedRows(dataSet, hookReports);
    }
    // Any other uncommitted batch, such as a failing statement with no dataset changes involved,
    // raises with the server's error text.
    if (!result.committed)
        throw DataError(QStringLiteral("保存失败，没有修改任何资料：") + result.error);
    return true;
}

} // namespace lm::client
