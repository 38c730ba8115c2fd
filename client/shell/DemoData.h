#pragma once

#include <QString>

namespace lm::client { class TData; }

namespace lm::shell {

// Runs every non-empty line of the demo file on the open account set, in file order (a line
// the server refuses is skipped), then deletes the file. No file: nothing to do. Returns
// false when the file exists but cannot be read.
bool importDemoData(client::TData &data, const QString &file);

} // namespace lm::shell
