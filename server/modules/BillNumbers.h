#pragma once

#include <QString>

namespace lm::server {

class ProviderConnection;

// Issues the next document number: prefix + year + month of `date` ("yyyy-mm-dd") + a counter
// of 4 digits (5 for the prefix "X") that restarts every month for every table key. The
// counter lives in MaxBillNo under key + year + month and always holds the number the next
// document gets (a row holding 0 or null counts as 1). Reading and advancing it happen in one
// write transaction, so two clients never get the same number and a number is handed out only
// once its counter has moved on. A counter past its width (9999; 99999 for "X") is refused and
// left as it is. Raises DataError on a bad date or any failure; nothing is issued then.
QString issueBillNo(ProviderConnection &connection, const QString &prefix, const QString &date, const QString &key);

} // namespace lm::server
