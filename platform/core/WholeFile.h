#pragma once

#include <QByteArray>
#include <QString>

namespace lm {

// Writes `bytes` as the whole new content of the file at `path`: through a temporary file
// beside it, renamed over it only when every byte is written, so that a failure (disk full,
// size limit, no such folder) leaves the file there as it was and nothing else behind.
// Returns false on failure and then sets `reason` (when given) to the system's text.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason = nullptr);

} // namespace lm
