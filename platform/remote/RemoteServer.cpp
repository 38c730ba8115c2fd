/*
 * Accepts TCP connections through a nested QTcpServer and gives each socket descriptor to a
 * ConnectionThread, which serves it with a session from the factory. Once maxConnections threads
 * run, a new descriptor gets a ServerConnection kept in this thread whose factory always throws,
 * so the client learns of the limit after its handshake. Both lists are owned here; finished
 * threads and refusals remove themselves through their signals, and close() ends all of them.
 * connectionCountChanged follows the number of threads.
 */
#include "platform/remote/RemoteServer.h"

#include "platform/remote/ConnectionThread.h"
#include "platform/remote/ServerConnection.h"

#include <QTcpServer>

namespace lm::remote {

// Hands each accepted socket to the server as it is, so that the socket can be opened in the
// thread that serves it.
class RemoteServer::Listener : public QTcpServer
{
public:
    explicit Listener(RemoteServer *server) : QTcpServer(server), m_server(server) {}

protected:
    // Overriding this skips QTcpServer's own socket creation, so no socket object is made in the
    // listening thread.
    void incomingConnection(qintptr socketDescriptor) override { m_server->accept(socketDescriptor); }

private:
    RemoteServer *m_server;
};

RemoteServer::RemoteServer(SessionFactory factory, ConnectionLimits limits, QObject *parent)
    : QObject(parent)
    , m_factory(std::move(factory))
    , m_limits(limits)
    , m_listener(new Listener(this))
{
}

RemoteServer::~RemoteServer()
{
    close();
}

bool RemoteServer::listen(const QHostAddress &address, quint16 port)
{
    return m_listener->listen(address, port);
}

quint16 RemoteServer::serverPort() const
{
    return m_listener->serverPort();
}

QString RemoteServer::errorString() const
{
    return m_listener->errorString();
}

void RemoteServer::close()
{
    m_listener->close();
    // The lists are swapped out first, so a finished signal arriving during shutdown finds nothing
    // to remove.
    const QList<ConnectionThread *> connections = std::exchange(m_connections, {});
    const QList<ServerConnection *> refusals = std::exchange(m_refusals, {});
    for (ServerConnection *refusal : refusals)
        delete refusal;
    // Its finished signal is cut first so dropConnection cannot touch a thread deleted here; every
    // close is requested before any wait, so the threads wind down together.
    for (ConnectionThread *thread : connections) {
        thread->disconnect(this);
        thread->requestClose();
    }
    for (ConnectionThread *thread : connections) {
        thread->wait();
        delete thread;
    }
    if (!connections.isEmpty())
        emit connectionCountChanged(0);
}

void RemoteServer::accept(qintptr socketDescriptor)
{
    if (connectionCount() >= m_limits.maxConnections)
        return refuse(socketDescriptor);
    auto *thread = new ConnectionThread(socketDescriptor, m_factory, m_limits, m_tls, this);
    connect(thread, &QThread::finished, this, [this, thread] { dropConnection(thread); });
    m_connections.append(thread);
    thread->start();
    emit connectionCountChanged(connectionCount());
}

// The client learns why after its handshake; nothing of it reaches a session.
void RemoteServer::refuse(qintptr socketDescriptor)
{
    const QString message = QStringLiteral("服务器连接数已达上限（%1）").arg(m_limits.maxConnections);
    auto *connection = new ServerConnection(
        socketDescriptor, [message](const QString &) -> std::unique_ptr<ServedSession> { throw DataError(message); },
        m_limits, m_tls);
    // A connection already finished in its constructor is deleted now, since the handler connected
    // below would never be called for it.
    if (connection->isFinished()) {
        delete connection;
        return;
    }
    connect(connection, &ServerConnection::finished, this, [this, connection] { dropRefusal(connection); });
    m_refusals.append(connection);
}

void RemoteServer::dropConnection(ConnectionThread *thread)
{
    // Not found means close() already took and deleted the thread.
    if (!m_connections.removeOne(thread))
        return;
    // Waits until the thread's run has returned, so deleting it cannot cut it short.
    thread->wait();
    delete thread;
    emit connectionCountChanged(connectionCount());
}

void RemoteServer::dropRefusal(ServerConnection *connection)
{
    if (!m_refusals.removeOne(connection))
        return;
    // The signal may come from deep inside the connection's own code.
    connection->deleteLater();
}

} // namespace lm::remote
