#pragma once

#include "platform/remote/FrameCodec.h"
#include "platform/remote/RemoteServer.h"

#include <QObject>
#include <QTimer>

class QSslConfiguration;
class QSslSocket;

namespace lm::remote {

struct Reply;

// One client connection on the server: reads frames, shakes hands, creates the session and
// serves its calls in order. It owns the socket and the session; both end with it, in the
// thread it lives in.
class ServerConnection : public QObject
{
    Q_OBJECT
public:
    // Takes over an accepted socket; with a TLS configuration that is not null, the TLS
    // handshake comes first and a client that fails it is dropped. A client that has not
    // shaken hands (the protocol's handshake) within limits.handshakeTimeoutMs is told so and
    // closed.
    ServerConnection(qintptr socketDescriptor, RemoteServer::SessionFactory factory, const ConnectionLimits &limits,
                     const QSslConfiguration &tls, QObject *parent = nullptr);
    ~ServerConnection() override;

    // Stops serving and closes: what is already written is still delivered, for
    // CloseGraceMs at most; then the socket is dropped. The session ends at once.
    void beginClose();
    // The socket has closed (or never opened); `finished` has been emitted.
    bool isFinished() const { return m_finished; }

    static constexpr int CloseGraceMs = 2000;

signals:
    // The socket is closed; the owner deletes the connection.
    void finished();

private:
    void readAndServe();
    void handle(const QByteArray &payload);
    // The first request: the hello that opens a session, or the end of the connection.
    void handleHello(const QByteArray &payload);
    void send(const Reply &reply);
    void write(const Reply &reply);
    void refuseAndClose(Reply reply);
    void finish();
    bool writeBacklogged() const;

    QSslSocket *m_socket;
    RemoteServer::SessionFactory m_factory;
    FrameReader m_reader;
    std::unique_ptr<ServedSession> m_session;
    QTimer m_handshakeTimer;
    const int m_longestCallMs;
    bool m_closing = false;
    bool m_finished = false;
    bool m_serving = false;   // inside readAndServe(): a reply written meanwhile does not start another round
};

} // namespace lm::remote
