#pragma once

#include "platform/remote/AccountSetService.h"

namespace lm::client {

// Downloads a consistent snapshot of an account set into a local file, piece by piece. The
// file appears complete or not at all, and an existing file is never replaced.
void backupToFile(remote::AccountSetService &service, const QString &code, const QString &filePath);

// Uploads a backup file and has the server check it and register it as a new account set.
void restoreFromFile(remote::AccountSetService &service, const QString &filePath, const remote::AccountSetInfo &target);

} // namespace lm::client
