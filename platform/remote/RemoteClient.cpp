#include "platform/remote/RemoteClient.h"

#include "platform/remote/ChangeSetStream.h"
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/WireFormat.h"

#include <QDeadlineTimer>
#include <QTcpSocket>

namespace lm::remote {

using wire::decodeAs;
using wire::encode;

RemoteClient::RemoteClient()
    : m_timeoutMs(DefaultCallTimeoutMs)
{
}

RemoteClient::~RemoteClient()
{
    disconnectFromServer();
}

void RemoteClient::connectToServer(const QString &host, quint16 port)
{
    disconnectFromServer();
    m_host = host;
    m_port = port;
    m_socket = std::make_unique<QTcpSocket>();
    m_reader = std::make_unique<FrameReader>(MaxReplyBytes);
    m_socket->connectToHost(host, port);
    if (!m_socket->waitForConnected(m_timeoutMs)) {
        const QString reason = m_socket->state() == QAbstractSocket::UnconnectedState
                                   ? m_socket->errorString()
                                   : QStringLiteral("%1 秒内没有应答").arg(m_timeoutMs / 1000.0);
        m_socket.reset();
        throw ConnectionError(QStringLiteral("无法连接服务器 %1:%2：%3").arg(host).arg(port).arg(reason));
    }
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QCborValue hello;
    try {
        hello = parseResult(request(QLatin1String(Op::Hello), helloArgs()));
    } catch (const ConnectionError &) {
        throw;
    } catch (const ProtocolError &e) {
        breakLink(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
    } catch (const DataError &e) {
        // The server could not open a session for us (e.g. its data folder is missing).
        breakLink(e.message());
    }
    if (hello.toMap().value(QLatin1StringView("version")).toInteger() != ProtocolVersion)
        breakLink(QStringLiteral("服务器的协议版本不一致"));
}

void RemoteClient::disconnectFromServer()
{
    if (!m_socket)
        return;
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->waitForDisconnected(1000);
    m_socket.reset();
    m_reader.reset();
}

bool RemoteClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void RemoteClient::breakLink(const QString &message)
{
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    m_reader.reset();
    throw ConnectionError(message);
}

QByteArray RemoteClient::readFrame(qint64 deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    QByteArray payload;
    for (;;) {
        try {
            if (m_reader->next(payload))
                return payload;
        } catch (const ProtocolError &e) {
            breakLink(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
        }
        if (m_socket->bytesAvailable() > 0) {
            m_reader->append(m_socket->readAll());
            continue;
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            breakLink(QStringLiteral("与服务器 %1:%2 的连接已断开").arg(m_host).arg(m_port));
        if (deadline.hasExpired())
            breakLink(QStringLiteral("服务器 %1:%2 在 %3 秒内没有应答").arg(m_host).arg(m_port).arg(m_timeoutMs / 1000.0));
        m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QByteArray RemoteClient::request(const QString &op, const QCborMap &args)
{
    return requestEncoded(op, QCborValue(args).toCbor());
}

QByteArray RemoteClient::requestEncoded(const QString &op, const QByteArray &encodedArgs)
{
    if (!isConnected())
        throw ConnectionError(m_host.isEmpty() ? QStringLiteral("尚未连接服务器")
                                               : QStringLiteral("与服务器 %1:%2 的连接已断开").arg(m_host).arg(m_port));
    const qint64 id = m_nextId++;
    const QByteArray frame = encodeFrame(encodeRequest(id, op, encodedArgs));
    if (frame.size() > FrameHeaderBytes + MaxRequestBytes)
        throw DataError(QStringLiteral("请求过大（%1 字节），服务器不接受超过 %2 字节的请求")
                            .arg(frame.size()).arg(MaxRequestBytes));
    m_socket->write(frame);

    const Reply reply = [&] {
        try {
            return decodeReply(readFrame(m_timeoutMs));
        } catch (const ProtocolError &e) {
            breakLink(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
        }
    }();
    if (reply.id != id) {
        // The server answers with id 0 when it refuses the stream and closes the link.
        breakLink(!reply.ok && reply.id == 0 ? reply.errorMessage
                                             : QStringLiteral("服务器的应答与请求不对应"));
    }
    if (!reply.ok) {
        if (reply.errorKind == QLatin1String(ErrorKind::Version))
            breakLink(reply.errorMessage);
        throw DataError(reply.errorMessage);
    }
    return reply.result;
}

namespace {

// A result that does not have the expected shape means the link cannot be trusted.
template<class T>
T decodeResult(const QByteArray &result)
{
    try {
        if constexpr (std::is_same_v<T, RowSet>) {
            return wire::decodeRowSet(result);
        } else {
            // The results of saves are read straight from the bytes when they have the form
            // our server writes; the general reading takes every other form.
            std::optional<T> direct;
            if constexpr (std::is_same_v<T, ApplyResult>)
                direct = wire::readApplyResult(result);
            if constexpr (std::is_same_v<T, BatchResult>)
                direct = wire::readBatchResult(result);
            return direct ? *std::move(direct) : decodeAs<T>(parseResult(result));
        }
    } catch (const ProtocolError &e) {
        throw ConnectionError(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
    }
}

QCborMap args(std::initializer_list<std::pair<const char *, QCborValue>> members)
{
    QCborMap map;
    for (const auto &[key, value] : members)
        map.insert(QLatin1StringView(key), value);
    return map;
}

} // namespace

RowSet RemoteClient::fetch(const FetchRequest &request)
{
    return decodeResult<RowSet>(this->request(QLatin1String(Op::Fetch), encode(request).toMap()));
}

ApplyResult RemoteClient::apply(const Delta &delta)
{
    return decodeResult<ApplyResult>(requestEncoded(QLatin1String(Op::Apply), wire::toCbor(delta)));
}

qint64 RemoteClient::execute(const ExecuteRequest &request)
{
    return decodeResult<qint64>(this->request(QLatin1String(Op::Execute), encode(request).toMap()));
}

BatchResult RemoteClient::batch(const QList<BatchStep> &steps)
{
    return decodeResult<BatchResult>(requestEncoded(QLatin1String(Op::Batch), wire::batchArgs(steps)));
}

QVariant RemoteClient::call(Module module, const QString &method, const QVariantList &arguments)
{
    return decodeResult<QVariant>(request(QLatin1String(Op::Call),
                                          args({{"module", encode(module)}, {"method", method}, {"args", encode(arguments)}})));
}

QList<AccountSetInfo> RemoteClient::listAccountSets()
{
    return decodeResult<QList<AccountSetInfo>>(request(QLatin1String(Op::ListAccountSets), {}));
}

void RemoteClient::createAccountSet(const AccountSetInfo &info)
{
    request(QLatin1String(Op::CreateAccountSet), encode(info).toMap());
}

void RemoteClient::renameAccountSet(const QString &code, const QString &newName)
{
    request(QLatin1String(Op::RenameAccountSet), args({{"code", code}, {"name", newName}}));
}

void RemoteClient::deleteAccountSet(const QString &code)
{
    request(QLatin1String(Op::DeleteAccountSet), args({{"code", code}}));
}

qint64 RemoteClient::beginBackup(const QString &code)
{
    return decodeResult<qint64>(request(QLatin1String(Op::BeginBackup), args({{"code", code}})));
}

QByteArray RemoteClient::backupChunk(qint64 offset, int maxBytes)
{
    return decodeResult<QByteArray>(request(QLatin1String(Op::BackupChunk),
                                            args({{"offset", offset}, {"maxBytes", qMin(maxBytes, MaxChunkBytes)}})));
}

void RemoteClient::endBackup()
{
    request(QLatin1String(Op::EndBackup), {});
}

void RemoteClient::beginRestore(const AccountSetInfo &target)
{
    request(QLatin1String(Op::BeginRestore), encode(target).toMap());
}

void RemoteClient::restoreChunk(const QByteArray &bytes)
{
    request(QLatin1String(Op::RestoreChunk), args({{"bytes", bytes}}));
}

void RemoteClient::finishRestore()
{
    request(QLatin1String(Op::FinishRestore), {});
}

} // namespace lm::remote
