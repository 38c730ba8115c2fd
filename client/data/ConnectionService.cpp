#include "client/data/ConnectionService.h"

#include "client/data/ClientConnection.h"

namespace lm::client {

using Repeat = ClientConnection::Repeat;

remote::FetchPacket ConnectionService::fetch(const remote::FetchRequest &request)
{
    remote::FetchPacket packet;
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { packet = s.data().fetch(request); });
    return packet;
}

remote::FetchPacket ConnectionService::fetchMore(qint64 cursor, int packetSize)
{
    remote::FetchPacket packet;
    m_connection.run(Repeat::Never, [&](remote::ServedSession &s) { packet = s.data().fetchMore(cursor, packetSize); });
    return packet;
}

// A cursor lives in its session: once the link is broken there is nothing left to close, and
// the next call makes the session again.
void ConnectionService::closeCursor(qint64 cursor)
{
    if (!m_connection.isConnected())
        return;
    try {
        m_connection.session().data().closeCursor(cursor);
    } catch (const ConnectionError &) {
    }
}

remote::ApplyResult ConnectionService::apply(const remote::Delta &delta)
{
    remote::ApplyResult result;
    m_connection.run(Repeat::Unsent, [&](remote::ServedSession &s) { result = s.data().apply(delta); });
    return result;
}

qint64 ConnectionService::execute(const remote::ExecuteRequest &request)
{
    qint64 rows = 0;
    m_connection.run(Repeat::Unsent, [&](remote::ServedSession &s) { rows = s.data().execute(request); });
    return rows;
}

remote::BatchResult ConnectionService::batch(const QList<remote::BatchStep> &steps)
{
    remote::BatchResult result;
    m_connection.run(Repeat::Unsent, [&](remote::ServedSession &s) { result = s.data().batch(steps); });
    return result;
}

// Module methods read (GetAccounts, GetServerDate...) or set the session up (SetFilter):
// sending them again is harmless.
QVariant ConnectionService::call(remote::Module module, const QString &method, const QVariantList &args)
{
    QVariant result;
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { result = s.data().call(module, method, args); });
    return result;
}

remote::LoginResult ConnectionService::login(const QString &userCode, const QString &password)
{
    remote::LoginResult result;
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { result = s.data().login(userCode, password); });
    m_connection.setLoggedIn(result.outcome == remote::LoginResult::LoggedIn);
    return result;
}

} // namespace lm::client
