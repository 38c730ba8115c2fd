#include "client/data/ConnectionService.h"

#include "client/data/ClientConnection.h"

namespace lm::client {

remote::RemoteService &ConnectionService::current() const
{
    return m_connection.service();
}

RowSet ConnectionService::fetch(const remote::FetchRequest &request)
{
    return current().fetch(request);
}

remote::ApplyResult ConnectionService::apply(const remote::Delta &delta)
{
    return current().apply(delta);
}

qint64 ConnectionService::execute(const remote::ExecuteRequest &request)
{
    return current().execute(request);
}

remote::BatchResult ConnectionService::batch(const QList<remote::BatchStep> &steps)
{
    return current().batch(steps);
}

QVariant ConnectionService::call(remote::Module module, const QString &method, const QVariantList &args)
{
    return current().call(module, method, args);
}

QList<remote::AccountSetInfo> ConnectionService::listAccountSets()
{
    return current().listAccountSets();
}

void ConnectionService::createAccountSet(const remote::AccountSetInfo &info)
{
    current().createAccountSet(info);
}

void ConnectionService::renameAccountSet(const QString &code, const QString &newName)
{
    current().renameAccountSet(code, newName);
}

void ConnectionService::deleteAccountSet(const QString &code)
{
    current().deleteAccountSet(code);
}

qint64 ConnectionService::beginBackup(const QString &code)
{
    return current().beginBackup(code);
}

QByteArray ConnectionService::backupChunk(qint64 offset, int maxBytes)
{
    return current().backupChunk(offset, maxBytes);
}

void ConnectionService::endBackup()
{
    current().endBackup();
}

void ConnectionService::beginRestore(const remote::AccountSetInfo &target)
{
    current().beginRestore(target);
}

void ConnectionService::restoreChunk(const QByteArray &bytes)
{
    current().restoreChunk(bytes);
}

void ConnectionService::finishRestore()
{
    current().finishRestore();
}

} // namespace lm::client
