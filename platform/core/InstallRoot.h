#pragma once

#include <QString>

namespace lm {

// The install root both programs use when none is given: the parent of the program's folder
// when it holds `marker` (the programs sit beside Client/ and Server/), else a per-user folder.
QString defaultInstallRoot(const QString &programDir, const QString &marker);

} // namespace lm
