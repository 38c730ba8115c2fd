#pragma once

#include "platform/remote/AccountSetService.h"

#include <functional>

namespace lm::client {

// Told the bytes moved so far and the total, after the transfer began and after each piece;
// returns false to stop the transfer.
using TransferProgress = std::function<bool(qint64 done, qint64 total)>;

// Downloads a consistent snapshot of an account set into a local file, piece by piece. The
// file appears complete or not at all, and an existing file is never replaced. Returns false
// when `progress` stopped it (no file is written then).
bool backupToFile(remote::AccountSetService &service, const QString &code, const QString &filePath,
                  const TransferProgress &progress = {});

// Uploads a backup file for a restore as `target`; finishRestore() then has the server check
// and register it. Returns false when `progress` stopped it (nothing is registered then).
bool uploadBackup(remote::AccountSetService &service, const QString &filePath, const remote::AccountSetInfo &target,
                  const TransferProgress &progress = {});

// Uploads a backup file and has the server check it and register it as a new account set.
void restoreFromFile(remote::AccountSetService &service, const QString &filePath, const remote::AccountSetInfo &target);

} // namespace lm::client
