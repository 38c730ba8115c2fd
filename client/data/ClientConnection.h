#pragma once

#include "platform/remote/ServedSession.h"

#include <QMap>
#include <QString>

#include <functional>
#include <memory>

namespace lm::remote { class ServerTrust; }

namespace lm::client {

// The client's main connection to the server's data module (Cn): a host, a port and, while
// open, one session on the server. The session's state on the server (the account set chosen
// by ConnectAct, the login) is remembered here, so that a session lost with a server restart
// can be made again on the next call (see run()).
class ClientConnection
{
public:
    // Makes a session on the server at host:port; throws lm::DataError (ConnectionError when
    // the server cannot be reached). Programs connect over TLS (no connector); tests may hand
    // out sessions of an in-process server.
    using Connector = std::function<std::unique_ptr<remote::ServedSession>(const QString &host, quint16 port)>;

    // Whether a call may be sent again on a new session after the link broke under it.
    enum class Repeat {
        Always, // reads and session set-up: sending them twice changes nothing
        Unsent, // writes: only when the link was known broken before the call was sent
        Never,  // steps of the lost session's own work (cursors, transfers): they died with it
    };

    explicit ClientConnection(Connector connector = {});
    ~ClientConnection();

    void setHost(const QString &host) { m_host = host; }
    QString host() const { return m_host; }
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    // The servers trusted by their certificate's fingerprint, for the sessions made from now
    // on; by default the first one seen while this connection exists.
    void setServerTrust(std::shared_ptr<remote::ServerTrust> trust) { m_trust = std::move(trust); }
    // Plain TCP, for a server started with --no-tls.
    void setPlainTcp(bool plain) { m_plainTcp = plain; }

    // Throws what the connector throws; afterwards isOpen() tells whether a session exists.
    void open();
    // Ends the session on purpose: nothing reconnects until open() is called again.
    void close();
    bool isOpen() const { return m_session != nullptr; }
    // Open, and its link not known to be broken.
    bool isConnected() const { return m_session && m_session->isConnected(); }
    // Counts the sessions made: what belongs to a session (a fetch cursor) is known to be gone
    // when this has moved on.
    quint64 sessionNumber() const { return m_sessionNumber; }

    // The open session; throws ConnectionError when the connection is closed.
    remote::ServedSession &session() const;

    // ConnectAct: points the session at an account set; 0 on success, another value on
    // failure. A success is remembered for reconnecting.
    int connectAct(const QString &accountNo);
    // Called with a login, which reconnecting repeats with the code and password of
    // AppContext (held only in memory). A login starts without the filters of the one before.
    void setLoggedIn(bool loggedIn)
    {
        m_loggedIn = loggedIn;
        m_filters.clear();
    }
    // A SetFilter the server took (empty text: none for that dataset), which reconnecting
    // sets again on the new session.
    void rememberFilter(remote::Module module, const QString &dataset, const QString &text);

    // What the user is told once when a lost session was made again and the call went on.
    void setNotice(std::function<void(const QString &)> notice) { m_notice = std::move(notice); }
    static QString reconnectedNotice();

    // Runs one call on the session. When the link is known broken before the call, or breaks
    // during it, the session is made again (open, ConnectAct of the remembered account set,
    // login) and `repeat` decides whether the call is sent again, once. A call that is not
    // sent again fails with a ConnectionError telling that the connection was restored and
    // the command should be given again; a reconnect that fails throws its ConnectionError
    // and is tried again on the next call.
    void run(Repeat repeat, const std::function<void(remote::ServedSession &)> &call);

private:
    void reconnect();
    std::unique_ptr<remote::ServedSession> connectSession();
    bool lost() const { return m_lost || (m_session && !m_session->isConnected()); }

    Connector m_connector;
    std::shared_ptr<remote::ServerTrust> m_trust;
    bool m_plainTcp = false;
    std::unique_ptr<remote::ServedSession> m_session;
    quint64 m_sessionNumber = 0;
    QString m_host = QStringLiteral("127.0.0.1");
    quint16 m_port;
    QString m_accountNo;
    bool m_loggedIn = false;
    bool m_lost = false; // the session broke and making it again failed
    // The filters set on the session: module, dataset (lower case), text.
    QMap<std::pair<remote::Module, QString>, QString> m_filters;
    std::function<void(const QString &)> m_notice;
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
