#include "platform/remote/ServerConnection.h"

#include "platform/remote/Messages.h"
#include "platform/remote/ServiceDispatcher.h"

#include <QHostAddress>
#include <QScopedValueRollback>
#include <QSslSocket>

namespace lm::remote {

namespace {
// While this much of our replies waits for a client that does not read, its further
// requests stay in the kernel's buffers instead of ours.
constexpr qint64 MaxBackloggedBytes = 64 * 1024 * 1024;
constexpr qint64 SocketReadBufferBytes = 1024 * 1024;
// A result at least this large goes out behind its head rather than copied into one piece
// with it; smaller ones stay one piece, so that they leave in one segment.
constexpr qint64 SeparateResultBytes = 64 * 1024;

// The peer's address as people write it: an IPv4 client of a dual-stack socket without the
// IPv6 mapping around its address.
QString peerName(const QHostAddress &address)
{
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
}
}

ServerConnection::ServerConnection(qintptr socketDescriptor, RemoteServer::SessionFactory factory,
                                   const ConnectionLimits &limits, const QSslConfiguration &tls, QObject *parent)
    : QObject(parent)
    , m_socket(new QSslSocket(this))
    , m_factory(std::move(factory))
    , m_reader(MaxHelloBytes)
    , m_handshakeTimer(this)
    , m_longestCallMs(limits.longestCallMs)
{
    if (!m_socket->setSocketDescriptor(socketDescriptor)) {
        m_finished = true;
        return;
    }
    m_socket->setReadBufferSize(SocketReadBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QSslSocket::readyRead, this, &ServerConnection::readAndServe);
    connect(m_socket, &QSslSocket::bytesWritten, this, &ServerConnection::readAndServe);
    connect(m_socket, &QSslSocket::disconnected, this, &ServerConnection::finish);
    m_handshakeTimer.setSingleShot(true);
    const int handshakeTimeoutMs = limits.handshakeTimeoutMs;
    connect(&m_handshakeTimer, &QTimer::timeout, this, [this, handshakeTimeoutMs] {
        refuseAndClose(Reply::failure(0, QLatin1String(ErrorKind::Protocol),
                                      QStringLiteral("%1 秒内没有收到握手请求，连接已关闭")
                                          .arg(QString::number(handshakeTimeoutMs / 1000.0))));
    });
    m_handshakeTimer.start(handshakeTimeoutMs);
    if (!tls.isNull()) {
        // A client that cannot speak TLS with us gets nothing: it has not reached the protocol.
        connect(m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError) {
                m_socket->abort();
                finish();
            }
        });
        m_socket->setSslConfiguration(tls);
        m_socket->startServerEncryption();
    }
}

ServerConnection::~ServerConnection()
{
    // The session goes first, while nothing can call it any more.
    m_session.reset();
    m_socket->disconnect(this);
    m_socket->abort();
}

void ServerConnection::beginClose()
{
    if (m_closing)
        return;
    m_closing = true;
    m_handshakeTimer.stop();
    m_session.reset();
    // Delivers the replies written so far, then closes; `finished` follows, possibly right away.
    m_socket->disconnectFromHost();
    if (!m_finished) {
        // A client that does not take its last replies does not hold the connection open.
        QTimer::singleShot(CloseGraceMs, this, [this] {
            m_socket->abort();
            finish();
        });
    }
}

void ServerConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    emit finished();
}

bool ServerConnection::writeBacklogged() const
{
    return m_socket->bytesToWrite() > MaxBackloggedBytes;
}

void ServerConnection::readAndServe()
{
    if (m_serving || m_closing || writeBacklogged())
        return;
    const QScopedValueRollback serving(m_serving, true);
    QByteArray payload;
    try {
        while (!m_reader.next(payload)) {
            if (m_socket->bytesAvailable() == 0)
                return;
            m_reader.append(m_socket->read(SocketReadBufferBytes));
        }
    } catch (const ProtocolError &e) {
        // The stream cannot be resynchronised after a refused frame header.
        return refuseAndClose(Reply::failure(0, QLatin1String(ErrorKind::Protocol), e.message()));
    }
    handle(payload);
    // One request per turn of the event loop: a close asked for while the call ran comes
    // before the next request.
    QMetaObject::invokeMethod(this, &ServerConnection::readAndServe, Qt::QueuedConnection);
}

void ServerConnection::handle(const QByteArray &payload)
{
    if (!m_session) {
        // Before the handshake nothing the peer sent may end the server: whatever goes wrong
        // ends this connection.
        try {
            handleHello(payload);
        } catch (const std::exception &e) {
            refuseAndClose(Reply::failure(0, QLatin1String(ErrorKind::Protocol), QString::fromUtf8(e.what())));
        }
        return;
    }
    Request request;
    QString error;
    const bool wellFormed = decodeRequest(payload, request, error);
    if (!wellFormed)
        return send(Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), error));
    if (request.op == QLatin1String(Op::Hello))
        return send(Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), QStringLiteral("重复的握手")));
    send(serve(*m_session, request));
}

void ServerConnection::handleHello(const QByteArray &payload)
{
    Request request;
    QString error;
    const bool wellFormed = decodeRequest(payload, request, error);
    if (wellFormed && !acceptHello(request, error))
        return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Version), error));
    if (!wellFormed)
        return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), error));
    try {
        m_session = m_factory(peerName(m_socket->peerAddress()));
    } catch (const DataError &e) {
        return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Data), e.message()));
    }
    if (!m_session)
        return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Data), QStringLiteral("服务器无法建立会话")));
    m_handshakeTimer.stop();
    // Said who it is: from now on the peer's requests may be as large as any client's.
    m_reader.setMaxFrameBytes(MaxRequestBytes);
    send(Reply::success(request.id, helloReply(m_longestCallMs)));
}

void ServerConnection::send(const Reply &reply)
{
    write(reply);
    // Out now rather than on the event loop's next round: the client is waiting for it.
    m_socket->flush();
    if (reply.closeAfter)
        beginClose();
}

void ServerConnection::write(const Reply &reply)
{
    if (reply.ok) {
        const QByteArray head = successReplyHead(reply);
        const QByteArray &result = successReplyResult(reply);
        const qint64 size = head.size() + result.size();
        if (size <= MaxReplyBytes) {
            if (result.size() < SeparateResultBytes) {
                m_socket->write(frameHeader(size) + head + result);
            } else {
                m_socket->write(frameHeader(size) + head);
                m_socket->write(result);
            }
            return;
        }
        const QByteArray refusal = encodeReply(Reply::failure(reply.id, QLatin1String(ErrorKind::Data),
                                                              QStringLiteral("结果过大（%1 字节），超过 %2 字节的上限")
                                                                  .arg(size).arg(MaxReplyBytes)));
        m_socket->write(encodeFrame(refusal));
        return;
    }
    m_socket->write(encodeFrame(encodeReply(reply)));
}

void ServerConnection::refuseAndClose(Reply reply)
{
    reply.closeAfter = true;
    send(reply);
}

} // namespace lm::remote
