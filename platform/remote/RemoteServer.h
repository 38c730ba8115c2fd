#pragma once

#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteService.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace lm::remote {

class ServerConnection;

// Accepts client connections and gives each its own session, created by the factory once the
// client has shaken hands and destroyed when the connection ends. Calls are served one at a
// time in the thread that owns the server; a connection that breaks the protocol is answered
// with an error or closed, and the others carry on.
class RemoteServer : public QObject
{
    Q_OBJECT
public:
    using SessionFactory = std::function<std::unique_ptr<RemoteService>()>;

    explicit RemoteServer(SessionFactory factory, QObject *parent = nullptr);
    ~RemoteServer() override;

    // Port 0 picks a free port; serverPort() tells which.
    bool listen(const QHostAddress &address = QHostAddress::Any, quint16 port = DefaultPort);
    quint16 serverPort() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }

    int connectionCount() const { return int(m_connections.size()); }
    // Stops listening and ends every connection cleanly: replies already written are
    // delivered (for two seconds at most), then each socket is closed and its session
    // destroyed.
    void close();

signals:
    void connectionCountChanged(int count);

private:
    void acceptConnections();
    void dropConnection(ServerConnection *connection);

    SessionFactory m_factory;
    QTcpServer m_server;
    QList<ServerConnection *> m_connections;
};

} // namespace lm::remote
