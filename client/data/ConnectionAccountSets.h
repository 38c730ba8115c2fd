#pragma once

#include "platform/remote/AccountSetService.h"

namespace lm::client {

class ClientConnection;

// The account-set calls of the session a ClientConnection holds at the moment of each call,
// so that the account-set dialogs follow a reconnect as the datasets do (ConnectionService).
class ConnectionAccountSets final : public remote::AccountSetService
{
public:
    explicit ConnectionAccountSets(ClientConnection &connection) : m_connection(connection) {}

    QList<remote::AccountSetInfo> listAccountSets() override;
    void createAccountSet(const remote::AccountSetInfo &info) override;
    void renameAccountSet(const QString &code, const QString &newName) override;
    void deleteAccountSet(const QString &code) override;
    qint64 beginBackup(const QString &code) override;
    QByteArray backupChunk(qint64 offset, int maxBytes) override;
    void endBackup() override;
    void beginRestore(const remote::AccountSetInfo &target) override;
    void restoreChunk(const QByteArray &bytes) override;
    void finishRestore() override;
    void authorizeAdministrator(const QString &password) override;

private:
    ClientConnection &m_connection;
};

} // namespace lm::client
