#pragma once

#include <QString>

#include <functional>

namespace lm::sheet {

// Writes a file so that it appears under `path` only when complete: `write` fills a temporary
// file beside the target (its path given), which then replaces the target with the target's
// permissions (a new file's otherwise). When `write` returns false or anything fails, nothing
// is left under `path` (an existing file stays as it was) and lm::DataError with
// gridExportErrorText() is thrown.
void saveReplacing(const QString &path, const std::function<bool(const QString &temporaryPath)> &write);

} // namespace lm::sheet
