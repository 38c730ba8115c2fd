#include "client/data/ConnectionService.h"

#include "client/data/ClientConnection.h"

namespace lm::client {

using Repeat = ClientConnection::Repeat;

remote::FetchPacket ConnectionService::fetch(const remote::FetchRequest &request)
{
    remote::FetchPacket packet;
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { packet = s.data().fetch(request); });
    packet.cursor = keepCursor(packet.cursor);
    return packet;
}

qint64 ConnectionService::keepCursor(qint64 serverCursor)
{
    if (serverCursor == 0)
        return 0;
    m_cursors.insert(++m_nextCursor, {m_connection.sessionNumber(), serverCursor});
    return m_nextCursor;
}

remote::FetchPacket ConnectionService::fetchMore(qint64 cursor, int packetSize)
{
    const auto open = m_cursors.constFind(cursor);
    // The same words as the server's, so that the dataset runs its query again.
    if (open == m_cursors.constEnd() || open->session != m_connection.sessionNumber() || !m_connection.isConnected()) {
        m_cursors.remove(cursor);
        throw DataError(QStringLiteral("查询游标已关闭，请重新打开数据集"));
    }
    const qint64 serverCursor = open->cursor;
    remote::FetchPacket packet;
    m_connection.run(Repeat::Never,
                     [&](remote::ServedSession &s) { packet = s.data().fetchMore(serverCursor, packetSize); });
    if (packet.cursor == 0) {
        m_cursors.remove(cursor);
    } else {
        packet.cursor = cursor;
    }
    return packet;
}

// A cursor lives in its session: once the link is broken or the session made again there is
// nothing left to close.
void ConnectionService::closeCursor(qint64 cursor)
{
    const OpenCursor open = m_cursors.take(cursor);
    if (open.cursor == 0 || open.session != m_connection.sessionNumber() || !m_connection.isConnected())
        return;
    try {
        m_connection.session().data().closeCursor(open.cursor);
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
// sending them again is harmless. NextBillNo writes: it goes again only when unsent.
QVariant ConnectionService::call(remote::Module module, const QString &method, const QVariantList &args)
{
    QVariant result;
    const Repeat repeat = method.compare(QLatin1String("NextBillNo"), Qt::CaseInsensitive) == 0 ? Repeat::Unsent
                                                                                                 : Repeat::Always;
    m_connection.run(repeat, [&](remote::ServedSession &s) { result = s.data().call(module, method, args); });
    if (method.compare(QLatin1String("SetFilter"), Qt::CaseInsensitive) == 0) {
        // Sent as the two elements or as one array holding them, as the server takes it.
        const QVariantList filter =
            args.size() == 1 && args[0].typeId() == QMetaType::QVariantList ? args[0].toList() : args;
        m_connection.rememberFilter(module, filter.value(0).toString(), filter.value(1).toString());
    }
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
