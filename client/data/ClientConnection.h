#pragma once

#include "platform/remote/ServedSession.h"

#include <QString>

#include <functional>
#include <memory>

namespace lm::client {

// The client's main connection to the server's data module (Cn): a host, a port and, while
// open, one session on the server.
class ClientConnection
{
public:
    // Makes a session on the server at host:port; throws lm::DataError (ConnectionError when
    // the server cannot be reached). Programs connect over TCP; tests may hand out sessions
    // of an in-process server.
    using Connector = std::function<std::unique_ptr<remote::ServedSession>(const QString &host, quint16 port)>;

    explicit ClientConnection(Connector connector = tcpConnector());
    ~ClientConnection();

    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }

    // Throws what the connector throws; afterwards isOpen() tells whether a session exists.
    void open();
    void close();
    bool isOpen() const { return m_session != nullptr; }

    // The open session; throws ConnectionError when the connection is closed.
    remote::ServedSession &session() const;

    // ConnectAct: points the session at an account set; 0 on success, another value on failure.
    int connectAct(const QString &accountNo);

    static Connector tcpConnector();

private:
    Connector m_connector;
    std::unique_ptr<remote::ServedSession> m_session;
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port;
};

struct ConnectResult
{
    bool connected = false;
    QString message; // what to tell the user when not connected
};

// The connection step of start-up: host (and port) from SysConfig.ini, created with the local
// computer's name when missing; then close and open the connection.
ConnectResult connectFromSysConfig(ClientConnection &connection, const QString &sysConfigFile);

} // namespace lm::client
