#pragma once

#include "platform/remote/RemoteService.h"

namespace lm::client {

class ClientConnection;

// The session a ClientConnection holds at the moment of each call, as a RemoteService that
// datasets can keep a pointer to: reconnecting replaces the session behind the connection,
// and the datasets follow without being told. Calls throw ConnectionError while the
// connection is closed.
class ConnectionService final : public remote::RemoteService
{
public:
    explicit ConnectionService(ClientConnection &connection) : m_connection(connection) {}

    ClientConnection &connection() const { return m_connection; }

    RowSet fetch(const remote::FetchRequest &request) override;
    remote::ApplyResult apply(const remote::Delta &delta) override;
    qint64 execute(const remote::ExecuteRequest &request) override;
    remote::BatchResult batch(const QList<remote::BatchStep> &steps) override;
    QVariant call(remote::Module module, const QString &method, const QVariantList &args) override;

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

private:
    remote::RemoteService &current() const;

    ClientConnection &m_connection;
};

} // namespace lm::client
