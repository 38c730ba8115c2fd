#pragma once

#include "platform/remote/RemoteTypes.h"

// Values that exercise every corner of the wire format: nulls, both booleans, integers at
// the 64-bit limits, doubles, Chinese text, bytes with zeros, empty lists.
namespace lm::remote::samples {

Row mixedRow();
RowSet rowSet();
FetchPacket fetchPacket();   // the row set, with more to come
FetchRequest fetchRequest();
ExecuteRequest executeRequest();
Delta delta();
ApplyResult applyResult();
QList<BatchStep> batchSteps();
BatchResult batchResult();
QVariantList callArgs();
QList<AccountSetInfo> accountSets();
LoginResult loginResult();

} // namespace lm::remote::samples
