#pragma once

#include "platform/remote/RemoteService.h"

namespace lm::remote {

// Downloads a consistent snapshot of an account set into a local file, piece by piece. The
// file appears complete or not at all, and an existing file is never replaced.
void backupToFile(RemoteService &service, const QString &code, const QString &filePath);

// Uploads a backup file and has the server check it and register it as a new account set.
void restoreFromFile(RemoteService &service, const QString &filePath, const AccountSetInfo &target);

} // namespace lm::remote
