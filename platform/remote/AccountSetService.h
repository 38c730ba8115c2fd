#pragma once

#include "platform/core/Errors.h"
#include "platform/remote/RemoteTypes.h"

#include <QByteArray>

namespace lm::remote {

// What the account-set dialogs and tools ask of the server: the account sets on its files.
// Failures are thrown as DataService's are; a call that needs the administrator password
// throws AdministratorPasswordRequired (Protocol.h).
class AccountSetService
{
public:
    virtual ~AccountSetService() = default;

    virtual QList<AccountSetInfo> listAccountSets() = 0;
    virtual void createAccountSet(const AccountSetInfo &info) = 0;
    virtual void renameAccountSet(const QString &code, const QString &newName) = 0;
    virtual void deleteAccountSet(const QString &code) = 0;
    // A consistent snapshot of the account set, read in pieces: begin, chunks, end.
    virtual qint64 beginBackup(const QString &code) = 0;              // the size in bytes
    virtual QByteArray backupChunk(qint64 offset, int maxBytes) = 0;
    virtual void endBackup() = 0;
    // Upload a backup file in pieces and register it under a new code.
    virtual void beginRestore(const AccountSetInfo &target) = 0;
    virtual void restoreChunk(const QByteArray &bytes) = 0;
    virtual void finishRestore() = 0;                                   // checks, then registers

    // The server administrator password, for the rest of the session. A wrong one is a
    // DataError; when the server has none set, any text is accepted.
    virtual void authorizeAdministrator(const QString &password) = 0;
};

} // namespace lm::remote
