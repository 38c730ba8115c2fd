#pragma once

#include "platform/remote/AccountSetService.h"
#include "server/modules/AdministratorPassword.h"

#include <memory>

namespace lm::server {

class AccountSetOperations;
class BackupSnapshot;
class RestoreUpload;
class SessionState;

// The account-set half of a client's session: the account sets on the server's files, and
// the backup or restore this client has under way.
class AccountSetSession final : public lm::remote::AccountSetService
{
public:
    explicit AccountSetSession(SessionState &state);
    ~AccountSetSession() override;

    QList<lm::remote::AccountSetInfo> listAccountSets() override;
    void createAccountSet(const lm::remote::AccountSetInfo &info) override;
    void renameAccountSet(const QString &code, const QString &newName) override;
    void deleteAccountSet(const QString &code) override;
    qint64 beginBackup(const QString &code) override;
    QByteArray backupChunk(qint64 offset, int maxBytes) override;
    void endBackup() override;
    void beginRestore(const lm::remote::AccountSetInfo &target) override;
    void restoreChunk(const QByteArray &bytes) override;
    void finishRestore() override;
    void authorizeAdministrator(const QString &password) override;

private:
    AccountSetOperations operations();
    // Refuses the operation on code unless the administrator rules allow it this session.
    void checkAllowed(Administration operation, const QString &code);

    SessionState &m_state;
    std::unique_ptr<BackupSnapshot> m_backup;
    std::unique_ptr<RestoreUpload> m_restore;
    lm::remote::AccountSetInfo m_restoreTarget;
};

} // namespace lm::server
