#include "platform/remote/ServerConnection.h"

#include "platform/remote/Messages.h"
#include "platform/remote/ServiceDispatcher.h"

#include <QScopedValueRollback>
#include <QTcpSocket>

namespace lm::remote {

namespace {
// While this much of our replies waits for a client that does not read, its further
// requests stay in the kernel's buffers instead of ours.
constexpr qint64 MaxBackloggedBytes = 64 * 1024 * 1024;
constexpr qint64 SocketReadBufferBytes = 1024 * 1024;
// A result at least this large goes out behind its head rather than copied into one piece
// with it; smaller ones stay one piece, so that they leave in one segment.
constexpr qint64 SeparateResultBytes = 64 * 1024;
}

ServerConnection::ServerConnection(QTcpSocket *socket, RemoteServer::SessionFactory factory, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_factory(std::move(factory))
    , m_reader(MaxRequestBytes)
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(SocketReadBufferBytes);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(m_socket, &QTcpSocket::readyRead, this, &ServerConnection::readAndServe);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ServerConnection::readAndServe);
    connect(m_socket, &QTcpSocket::disconnected, this, &ServerConnection::finished);
}

ServerConnection::~ServerConnection()
{
    // The session goes first, while nothing can call it any more.
    m_session.reset();
    m_socket->abort();
}

void ServerConnection::beginClose()
{
    m_closing = true;
    m_socket->disconnectFromHost();
}

void ServerConnection::finishClose(QDeadlineTimer deadline)
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(int(qMax<qint64>(0, deadline.remainingTime())));
    m_socket->abort();
    m_session.reset();
}

bool ServerConnection::writeBacklogged() const
{
    return m_socket->bytesToWrite() > MaxBackloggedBytes;
}

void ServerConnection::readAndServe()
{
    if (m_serving)
        return;
    const QScopedValueRollback serving(m_serving, true);
    while (!m_closing && !writeBacklogged()) {
        QByteArray payload;
        try {
            if (!m_reader.next(payload)) {
                if (m_socket->bytesAvailable() == 0)
                    return;
                m_reader.append(m_socket->read(SocketReadBufferBytes));
                continue;
            }
        } catch (const ProtocolError &e) {
            // The stream cannot be resynchronised after a refused frame header.
            refuseAndClose(Reply::failure(0, QLatin1String(ErrorKind::Protocol), e.message()));
            return;
        }
        handle(payload);
    }
}

void ServerConnection::handle(const QByteArray &payload)
{
    if (m_session) {
        if (std::optional<Reply> reply = serveDirect(*m_session, payload))
            return send(*reply);
    }
    Request request;
    QString error;
    const bool wellFormed = decodeRequest(payload, request, error);
    if (!m_session) {
        if (wellFormed && !acceptHello(request, error))
            return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Version), error));
        if (!wellFormed)
            return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), error));
        try {
            m_session = m_factory();
        } catch (const DataError &e) {
            return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Data), e.message()));
        } catch (const std::exception &e) {
            return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Data), QString::fromUtf8(e.what())));
        }
        if (!m_session)
            return refuseAndClose(Reply::failure(request.id, QLatin1String(ErrorKind::Data), QStringLiteral("服务器无法建立会话")));
        return send(Reply::success(request.id, helloArgs()));
    }
    if (!wellFormed)
        return send(Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), error));
    if (request.op == QLatin1String(Op::Hello))
        return send(Reply::failure(request.id, QLatin1String(ErrorKind::Protocol), QStringLiteral("重复的握手")));
    send(serve(*m_session, request));
}

void ServerConnection::send(const Reply &reply)
{
    write(reply);
    // Out now rather than on the event loop's next round: the client is waiting for it.
    m_socket->flush();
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

void ServerConnection::refuseAndClose(const Reply &reply)
{
    send(reply);
    m_closing = true;
    m_session.reset();
    // Delivers the reply, then closes; `finished` follows, possibly right away.
    m_socket->disconnectFromHost();
}

} // namespace lm::remote
