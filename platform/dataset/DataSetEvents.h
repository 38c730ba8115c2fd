#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <functional>

namespace lm {

// Every hook of a client dataset in one copyable value, so that a window can take over a
// shared dataset's hooks and give them back: save is a copy, restore an assignment, clear
// `= {}`. A Before... hook cancels its operation silently by throwing lm::Abort, which
// reaches the caller of the operation; any other failure is an lm::DataError.
// Field-level hooks live on the fields and data-source hooks on the data sources.
struct DataSetEvents
{
    using Hook = std::function<void(ClientDataSet &)>;

    Hook beforeOpen, afterOpen;
    Hook beforeClose, afterClose;
    Hook beforeInsert, afterInsert;
    Hook beforeEdit, afterEdit;
    Hook beforePost, afterPost;
    Hook beforeCancel, afterCancel;
    Hook beforeDelete, afterDelete;
    Hook beforeRefresh, afterRefresh;
    Hook beforeScroll, afterScroll;
    Hook onNewRecord;
    // Runs for a row whenever it is read in or changed; it may assign calculated and
    // internally calculated fields (the dataset's state is CalcFields meanwhile).
    Hook onCalcFields;
    // Runs for every row while Filtered is on; clear `accept` to hide the row.
    std::function<void(ClientDataSet &, bool &accept)> onFilterRecord;

    // Client-dataset hooks: fetching, applying, executing.
    Hook beforeGetRecords, afterGetRecords;
    Hook beforeApplyUpdates, afterApplyUpdates;
    Hook beforeExecute, afterExecute;
    // Called for every refused row of an ApplyUpdates; `action` starts as Skip.
    std::function<void(ClientDataSet &, ReconcileError &, ReconcileAction &action)> onReconcileError;
};

} // namespace lm
