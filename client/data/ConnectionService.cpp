#include "client/data/ConnectionService.h"

#include "client/data/ClientConnection.h"

namespace lm::client {

remote::DataService &ConnectionService::current() const
{
    return m_connection.session().data();
}

remote::FetchPacket ConnectionService::fetch(const remote::FetchRequest &request)
{
    return current().fetch(request);
}

remote::FetchPacket ConnectionService::fetchMore(qint64 cursor, int packetSize)
{
    return current().fetchMore(cursor, packetSize);
}

void ConnectionService::closeCursor(qint64 cursor)
{
    current().closeCursor(cursor);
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

remote::LoginResult ConnectionService::login(const QString &userCode, const QString &password)
{
    return current().login(userCode, password);
}

} // namespace lm::client
