#pragma once

#include "platform/remote/RemoteService.h"

// Values that exercise every corner of the wire format: nulls, both booleans, integers at
// the 64-bit limits, doubles, Chinese text, bytes with zeros, empty lists.
namespace lm::remote::samples {

Row mixedRow();
RowSet rowSet();
FetchRequest fetchRequest();
ExecuteRequest executeRequest();
Delta delta();
ApplyResult applyResult();
QList<BatchStep> batchSteps();
BatchResult batchResult();
QVariantList callArgs();
QList<AccountSetInfo> accountSets();

} // namespace lm::remote::samples
