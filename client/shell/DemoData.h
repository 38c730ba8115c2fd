#pragma once

#include <QString>

namespace lm::client { class TData; }

namespace lm::shell {

// Runs every non-empty line of the demo file on the logged-in account set, in file order (a
// line the server refuses is skipped), then deletes the file. The rows go only into an account
// set whose catalogues the file fills are still as a new set has them: none holds a row from
// the smallest ID the file gives it onwards (a new set's own rows, such as the head
// department, come before). Otherwise the set is left alone and the file is deleted all the
// same: it is used once. No file: nothing to do. Returns false when the file exists but
// cannot be read.
bool importDemoData(client::TData &data, const QString &file);

} // namespace lm::shell
