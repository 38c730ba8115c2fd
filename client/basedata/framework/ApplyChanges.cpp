#include "client/basedata/framework/ApplyChanges.h"

#include "client/data/ui/ReconcileDialog.h"
#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

bool applyPending(ClientDataSet &dataSet, int maxErrors)
{
    if (dataSet.changeCount() == 0)
        return true;
    const bool hookReports = bool(dataSet.events().onReconcileError);
    if (dataSet.applyUpdates(maxErrors) == 0 && dataSet.lastApplyErrors().isEmpty())
        return true;
    if (!hookReports)
        showApplyErrors(dataSet);
    return false;
}

} // namespace lm::client
