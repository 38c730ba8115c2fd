#include "platform/remote/RemoteServer.h"

#include "platform/remote/ServerConnection.h"

#include <QTcpSocket>

namespace lm::remote {

RemoteServer::RemoteServer(SessionFactory factory, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
    , m_server(this)
{
    connect(&m_server, &QTcpServer::newConnection, this, &RemoteServer::acceptConnections);
}

RemoteServer::~RemoteServer()
{
    close();
}

bool RemoteServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void RemoteServer::close()
{
    m_server.close();
    const QList<ServerConnection *> connections = std::exchange(m_connections, {});
    for (ServerConnection *connection : connections) {
        connection->disconnect(this);
        connection->beginClose();
    }
    // Clients that do not take their last replies do not hold the server up for long.
    const QDeadlineTimer deadline(2000);
    for (ServerConnection *connection : connections) {
        connection->finishClose(deadline);
        delete connection;
    }
    if (!connections.isEmpty())
        emit connectionCountChanged(0);
}

void RemoteServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new ServerConnection(socket, m_factory, this);
        connect(connection, &ServerConnection::finished, this, [this, connection] { dropConnection(connection); });
        m_connections.append(connection);
        emit connectionCountChanged(connectionCount());
    }
}

void RemoteServer::dropConnection(ServerConnection *connection)
{
    if (!m_connections.removeOne(connection))
        return;
    // The signal may come from deep inside the connection's own code.
    connection->deleteLater();
    emit connectionCountChanged(connectionCount());
}

} // namespace lm::remote
