#pragma once

#include "platform/remote/Protocol.h"
#include "platform/remote/ServedSession.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <memory>

namespace lm::remote {

class ConnectionThread;
class ServerConnection;

// What one server allows its clients (docs/protocol.md, "Limits").
struct ConnectionLimits
{
    static constexpr int DefaultMaxConnections = 200;
    static constexpr int DefaultHandshakeTimeoutMs = 30000;

    // Open connections; one more is told so after its handshake and closed.
    int maxConnections = DefaultMaxConnections;
    // A connection that has not shaken hands by then is closed.
    int handshakeTimeoutMs = DefaultHandshakeTimeoutMs;
    // The longest a call may run here (the statement time limit); 0: not limited. Told to
    // clients in the handshake, so that they wait that long before giving up on a reply.
    int longestCallMs = 0;
};

// Accepts client connections and serves each in a thread of its own, with its own session,
// created by the factory (in that thread) once the client has shaken hands and destroyed when
// the connection ends. A slow call holds up its own connection only. Each session is used
// from its one thread, but the factory, and whatever the sessions share, must be safe to use
// from several threads at once. A connection that breaks the protocol is answered with an
// error or closed, and the others carry on.
class RemoteServer : public QObject
{
    Q_OBJECT
public:
    // Makes the session of a connection from the address of its peer (for the server's log).
    using SessionFactory = std::function<std::unique_ptr<ServedSession>(const QString &peer)>;

    explicit RemoteServer(SessionFactory factory, ConnectionLimits limits = {}, QObject *parent = nullptr);
    ~RemoteServer() override;

    // The server's certificate and key: every connection accepted from now on is served over
    // TLS, its handshake first. A null configuration (the default) serves plain TCP.
    void setTls(const QSslConfiguration &tls) { m_tls = tls; }

    // Port 0 picks a free port; serverPort() tells which.
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = DefaultPort);
    quint16 serverPort() const;
    QString errorString() const;

    // Connections served (the ones being refused are not counted).
    int connectionCount() const { return int(m_connections.size()); }
    // Stops listening and ends every connection cleanly: a call in progress finishes, the
    // replies written are delivered (for two seconds at most), then each socket is closed and
    // its session destroyed. Returns when every connection's thread has ended.
    void close();

signals:
    void connectionCountChanged(int count);

private:
    class Listener;

    void accept(qintptr socketDescriptor);
    void refuse(qintptr socketDescriptor);
    void dropConnection(ConnectionThread *thread);
    void dropRefusal(ServerConnection *connection);

    SessionFactory m_factory;
    ConnectionLimits m_limits;
    QSslConfiguration m_tls;
    Listener *m_listener;   // a child, so that it moves with the server to another thread
    QList<ConnectionThread *> m_connections;
    // Connections over the limit, kept in this thread until they have been told so.
    QList<ServerConnection *> m_refusals;
};

} // namespace lm::remote
