#pragma once

#include "platform/remote/DataService.h"

#include <QHash>

namespace lm::client {

class ClientConnection;

// The data calls of the session a ClientConnection holds at the moment of each call, as a
// DataService that datasets can keep a pointer to: reconnecting replaces the session behind
// the connection, and the datasets follow without being told. A session lost with a server
// restart is made again on the next call (ClientConnection::run says which calls go again).
// Calls throw ConnectionError while the connection is closed.
class ConnectionService final : public remote::DataService
{
public:
    explicit ConnectionService(ClientConnection &connection) : m_connection(connection) {}

    ClientConnection &connection() const { return m_connection; }

    remote::FetchPacket fetch(const remote::FetchRequest &request) override;
    remote::FetchPacket fetchMore(qint64 cursor, int packetSize) override;
    void closeCursor(qint64 cursor) override;
    remote::ApplyResult apply(const remote::Delta &delta) override;
    qint64 execute(const remote::ExecuteRequest &request) override;
    remote::BatchResult batch(const QList<remote::BatchStep> &steps) override;
    QVariant call(remote::Module module, const QString &method, const QVariantList &args) override;
    remote::LoginResult login(const QString &userCode, const QString &password) override;

private:
    // A server numbers the cursors of each session from 1: datasets get handles of this
    // service instead, so that a cursor of a lost session is never taken for one of the new
    // session (it reads as closed, and the dataset fetches again).
    struct OpenCursor
    {
        quint64 session = 0;   // ClientConnection::sessionNumber() when it was opened
        qint64 cursor = 0;     // the server's handle in that session
    };
    qint64 keepCursor(qint64 serverCursor);

    ClientConnection &m_connection;
    QHash<qint64, OpenCursor> m_cursors;
    qint64 m_nextCursor = 0;
};

} // namespace lm::client
