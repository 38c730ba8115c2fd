/*
 * Implements a blocking client over one socket. connectToServer opens the link through openLink,
 * which uses plain TCP or TLS with fingerprint checks through ServerTrust, then sends the hello
 * request and keeps the server's protocol version and longest call time. Each service method
 * encodes its arguments as a CBOR map and passes them to request(), which frames and writes them,
 * waits in readFrame for one reply frame, matches its id and hands back the encoded result for
 * decodeResult. A link that breaks, times out or carries garbage goes through breakLink, which
 * drops the socket and reader and throws ConnectionError, so the next call finds the client
 * disconnected.
 */
#include "platform/remote/RemoteClient.h"

#include "platform/remote/Fingerprint.h"
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/ServerTrust.h"
#include "platform/remote/WireFormat.h"

#include <QDeadlineTimer>
#include <QSslSocket>

namespace lm::remote {

using wire::mapOf;
using wire::member;
using wire::toCbor;

// Until setTimeout changes it, every step waits DefaultCallTimeoutMs (30000 ms).
RemoteClient::RemoteClient()
    : m_timeoutMs(DefaultCallTimeoutMs)
{
}

RemoteClient::~RemoteClient()
{
    disconnectFromServer();
}

void RemoteClient::setServerTrust(std::shared_ptr<ServerTrust> trust)
{
    // Shared ownership; connectToServer creates a default trust only when none has been set here.
    m_trust = std::move(trust);
}

// Connects, and over TLS finishes the TLS handshake: a certificate no known authority vouches
// for passes when the trust knows its fingerprint. A server seen for the first time whose
// trust asks the user first gets AskFirstUse, with the link closed: nothing is sent to it
// before the user agrees, and a question that takes long holds no connection open.
RemoteClient::Opened RemoteClient::openLink(const QString &host, quint16 port)
{
    // A new socket and reader for each attempt, so bytes left in an earlier reader cannot be taken
    // as replies on this link; the reader refuses frames larger than MaxReplyBytes.
    m_socket = std::make_unique<QSslSocket>();
    m_reader = std::make_unique<FrameReader>(MaxReplyBytes);
    // Cleared so that a failed attempt shows no fingerprint from an earlier link.
    m_serverFingerprint.clear();
    const QString server = QStringLiteral("%1:%2").arg(host).arg(port);
    // The socket is reset before the error is built, so a caller that catches it sees
    // isConnected() false.
    const auto unreachable = [&](const QString &reason) {
        m_socket.reset();
        return ConnectionError(QStringLiteral("无法连接服务器 %1：%2").arg(server, reason));
    };
    // A refused or failed connect leaves the socket unconnected with its own error text; otherwise
    // the wait ran out, e.g. 30000 ms is reported as 30 seconds.
    const auto noAnswer = [&] {
        return m_socket->state() == QAbstractSocket::UnconnectedState ? m_socket->errorString()
                                                                       : QStringLiteral("%1 秒内没有应答").arg(m_timeoutMs / 1000.0);
    };
    // Over plain TCP there is no certificate: the fingerprint stays empty and no trust check runs.
    if (m_plainTcp) {
        m_socket->connectToHost(host, port);
        if (!m_socket->waitForConnected(m_timeoutMs))
            throw unreachable(noAnswer());
        return Opened::Ready;
    }
    // Trusted by default: a certificate an authority vouches for raises no sslErrors, so no
    // verdict is ever set for it.
    ServerTrust::Verdict verdict = ServerTrust::Verdict::Trusted;
    QString presented;
    // The handler reads and sets this call's locals: it goes when the handshake is over.
    const QMetaObject::Connection verdictOnErrors =
        QObject::connect(m_socket.get(), &QSslSocket::sslErrors, m_socket.get(), [&](const QList<QSslError> &) {
            // Runs only when ordinary verification fails. The errors are ignored, letting the
            // handshake finish, only for a Trusted verdict or for an Unknown one whose trust does
            // not ask first; otherwise the handshake fails and the verdict chooses the error
            // thrown below.
            presented = certificateFingerprint(m_socket->peerCertificate());
            verdict = m_trust->check(server, presented);
            if (verdict == ServerTrust::Verdict::Trusted
                || (verdict == ServerTrust::Verdict::Unknown && !m_trust->asksAtFirstUse()))
                m_socket->ignoreSslErrors();
        });
    // TLS starts as soon as TCP connects; the sslErrors handler fires inside waitForEncrypted.
    m_socket->connectToHostEncrypted(host, port);
    if (!m_socket->waitForConnected(m_timeoutMs))
        throw unreachable(noAnswer());
    const bool encrypted = m_socket->waitForEncrypted(m_timeoutMs);
    // Disconnected before this function returns, because the handler holds references to its
    // locals.
    QObject::disconnect(verdictOnErrors);
    if (!encrypted) {
        // The link is dropped and the fingerprint kept in m_serverFingerprint, where
        // connectToServer picks it up to ask the user.
        if (verdict == ServerTrust::Verdict::Unknown) {
            m_socket.reset();
            m_serverFingerprint = presented;
            return Opened::AskFirstUse;
        }
        // A known server that shows another fingerprint gets the trust's own message instead of a
        // connection error.
        if (verdict == ServerTrust::Verdict::Changed) {
            m_socket.reset();
            throw UntrustedServer(m_trust->changedMessage(server, presented));
        }
        throw unreachable(QStringLiteral("无法建立加密连接（%1）。服务器以 --no-tls 启动时，客户端也须使用 --no-tls；"
                                         "或服务器的证书/密钥有误")
                              .arg(noAnswer()));
    }
    // Taken from the certificate actually in use, also when no sslErrors fired and presented
    // stayed empty.
    m_serverFingerprint = certificateFingerprint(m_socket->peerCertificate());
    try {
        // A pinned fingerprint holds for a certificate an authority vouches for too.
        if (m_trust->isPinned() && m_trust->check(server, m_serverFingerprint) != ServerTrust::Verdict::Trusted)
            throw UntrustedServer(m_trust->changedMessage(server, m_serverFingerprint));
        // Trusted by its fingerprint (first seen, or pinned): the store keeps it from now on.
        // A pinned fingerprint needs no store: one that cannot be written does not stop it.
        if (!presented.isEmpty()) {
            try {
                // record may throw TrustNotRecorded when its store cannot be written; with a
                // pinned fingerprint that failure is passed over.
                m_trust->record(server, m_serverFingerprint);
            } catch (const TrustNotRecorded &) {
                if (!m_trust->isPinned())
                    throw;
            }
        }
    } catch (const DataError &) {
        // Any refusal in this block leaves the client disconnected before the error goes on.
        m_socket.reset();
        throw;
    }
    return Opened::Ready;
}

void RemoteClient::connectToServer(const QString &host, quint16 port)
{
    // Any earlier link is closed first, so a failed connect never leaves the old one usable.
    disconnectFromServer();
    m_host = host;
    m_port = port;
    // Made once and kept, so a reconnect from this client judges the same server by the same
    // trust.
    if (!m_trust)
        m_trust = std::make_shared<ServerTrust>();
    if (openLink(host, port) == Opened::AskFirstUse) {
        const QString server = QStringLiteral("%1:%2").arg(host).arg(port);
        // Copied and cleared: when the user declines, no fingerprint of an unconfirmed server is
        // left to read.
        const QString fingerprint = m_serverFingerprint;
        m_serverFingerprint.clear();
        if (!m_trust->confirmFirstUse(server, fingerprint))
            throw UntrustedServer(QStringLiteral("没有信任服务器 %1 的证书，未连接").arg(server));
        // After recording, openLink runs again: a certificate other than the confirmed one is then
        // Changed and throws UntrustedServer, and a second AskFirstUse becomes a ConnectionError.
        m_trust->record(server, fingerprint);
        // Now known: a server that shows another certificate this time is refused.
        if (openLink(host, port) != Opened::Ready)
            throw ConnectionError(QStringLiteral("服务器 %1 的证书在确认期间已改变，未连接").arg(server));
    }
    // Turns off Nagle's algorithm: each call is one small write followed by a wait, and delaying
    // that write would slow every call.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // -1 is never a valid version, so a hello reply without "version" fails the check below.
    qint64 version = -1;
    qint64 longestCall = 0;
    // Reset before the hello, so the hello's reply is awaited with the plain timeout.
    m_serverLongestCallMs = 0;
    // The order of the handlers matters: ProtocolError derives from DataError and must be caught
    // first. Each failure after ConnectionError goes through breakLink, so a failed hello always
    // leaves the client disconnected.
    try {
        wire::readArgs(request(QLatin1String(Op::Hello), helloArgs()), wire::member("version", version),
                       wire::member("longestCall", longestCall));
    } catch (const ConnectionError &) {
        throw;
    } catch (const ProtocolError &e) {
        breakLink(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
    } catch (const DataError &e) {
        // The server could not open a session for us (e.g. its data folder is missing).
        breakLink(e.message());
    }
    // Exact equality: a server of any other version, older or newer, is refused.
    if (version != ProtocolVersion)
        breakLink(QStringLiteral("服务器的协议版本不一致"));
    // A negative value is treated as 0, i.e. not told.
    m_serverLongestCallMs = qMax<qint64>(0, longestCall);
}

qint64 RemoteClient::replyTimeoutMs() const
{
    // A statement may run as long as the server allows; its refusal ("语句执行超时") must reach
    // the user rather than a broken link.
    constexpr qint64 ReplyMarginMs = 10000;
    // Example: timeout 30000 ms and server limit 60000 ms give max(30000, 70000) = 70000 ms; a
    // server limit of 10000 ms gives max(30000, 20000) = 30000 ms.
    return m_serverLongestCallMs > 0 ? qMax<qint64>(m_timeoutMs, m_serverLongestCallMs + ReplyMarginMs) : m_timeoutMs;
}

void RemoteClient::disconnectFromServer()
{
    // Returns at once without a link, so it can follow breakLink or run again from the destructor.
    if (!m_socket)
        return;
    m_socket->disconnectFromHost();
    // Waits up to one second for an orderly close so queued bytes can go out; the socket is
    // destroyed either way.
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
    // abort drops the link at once and discards anything unsent, unlike disconnectFromServer: the
    // stream is no longer in step.
    if (m_socket)
        m_socket->abort();
    m_socket.reset();
    m_reader.reset();
    throw ConnectionError(message);
}

QByteArray RemoteClient::readFrame(qint64 deadlineMs)
{
    // One deadline for the whole frame, not for each read: a frame trickling in piece by piece
    // still fails at deadlineMs.
    const QDeadlineTimer deadline(deadlineMs);
    QByteArray payload;
    for (;;) {
        try {
            // Frames already buffered come first, so a second frame that arrived in the same read
            // is not lost.
            if (m_reader->next(payload))
                return payload;
        } catch (const ProtocolError &e) {
            breakLink(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
        }
        if (m_socket->bytesAvailable() > 0) {
            m_reader->append(m_socket->readAll());
            continue;
        }
        // Checked only after draining, so data the server sent before closing is still read.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            breakLink(QStringLiteral("与服务器 %1:%2 的连接已断开").arg(m_host).arg(m_port));
        if (deadline.hasExpired())
            breakLink(QStringLiteral("服务器 %1:%2 在 %3 秒内没有应答").arg(m_host).arg(m_port).arg(deadlineMs / 1000.0));
        // Waits no longer than the time left and at least 1 ms; the loop then checks the buffer,
        // state and deadline again whether or not data came.
        m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QByteArray RemoteClient::request(const QString &op, const QByteArray &encodedArgs)
{
    if (!isConnected())
        throw ConnectionError(m_host.isEmpty() ? QStringLiteral("尚未连接服务器")
                                               : QStringLiteral("与服务器 %1:%2 的连接已断开").arg(m_host).arg(m_port));
    // Ids start at 1 and grow with each call, so 0 never names a request and stays free for the
    // server's refusals.
    const qint64 id = m_nextId++;
    const QByteArray frame = encodeFrame(encodeRequest({id, op, encodedArgs}));
    // The header is not counted against the limit: a payload of exactly MaxRequestBytes (64 MiB)
    // is still sent.
    if (frame.size() > FrameHeaderBytes + MaxRequestBytes)
        throw DataError(QStringLiteral("请求过大（%1 字节），服务器不接受超过 %2 字节的请求")
                            .arg(frame.size()).arg(MaxRequestBytes));
    // write only queues the frame; it goes out while readFrame waits.
    m_socket->write(frame);

    // breakLink never returns, so the lambda has no path without a value.
    const Reply reply = [&] {
        try {
            return decodeReply(readFrame(replyTimeoutMs()));
        } catch (const ProtocolError &e) {
            breakLink(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
        }
    }();
    // Replies out of step cannot be matched again on this link, so the link is broken rather than
    // the call failed.
    if (reply.id != id) {
        // The server answers with id 0 when it refuses the stream and closes the link.
        breakLink(!reply.ok && reply.id == 0 ? reply.errorMessage
                                             : QStringLiteral("服务器的应答与请求不对应"));
    }
    // Only a version refusal breaks the link; an admin refusal lets the caller ask for the
    // password and retry, and any other error leaves the link open for the next call.
    if (!reply.ok) {
        if (reply.errorKind == QLatin1String(ErrorKind::Version))
            breakLink(reply.errorMessage);
        if (reply.errorKind == QLatin1String(ErrorKind::Admin))
            throw AdministratorPasswordRequired(reply.errorMessage);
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
        return wire::fromCbor<T>(result);
    } catch (const ProtocolError &e) {
        throw ConnectionError(QStringLiteral("服务器的应答无法识别：%1").arg(e.message()));
    }
}

} // namespace

FetchPacket RemoteClient::fetch(const FetchRequest &request)
{
    // this-> is needed because the parameter named request hides the member function.
    return decodeResult<FetchPacket>(this->request(QLatin1String(Op::Fetch), toCbor(request)));
}

FetchPacket RemoteClient::fetchMore(qint64 cursor, int packetSize)
{
    return decodeResult<FetchPacket>(request(QLatin1String(Op::FetchMore),
                                             mapOf(member("cursor", cursor), member("packetSize", packetSize))));
}

void RemoteClient::closeCursor(qint64 cursor)
{
    request(QLatin1String(Op::CloseCursor), mapOf(member("cursor", cursor)));
}

ApplyResult RemoteClient::apply(const Delta &delta)
{
    return decodeResult<ApplyResult>(request(QLatin1String(Op::Apply), toCbor(delta)));
}

qint64 RemoteClient::execute(const ExecuteRequest &request)
{
    return decodeResult<qint64>(this->request(QLatin1String(Op::Execute), toCbor(request)));
}

BatchResult RemoteClient::batch(const QList<BatchStep> &steps)
{
    return decodeResult<BatchResult>(request(QLatin1String(Op::Batch), mapOf(member("steps", steps))));
}

QVariant RemoteClient::call(Module module, const QString &method, const QVariantList &arguments)
{
    return decodeResult<QVariant>(request(QLatin1String(Op::Call),
                                          mapOf(member("module", module), member("method", method), member("args", arguments))));
}

LoginResult RemoteClient::login(const QString &userCode, const QString &password)
{
    return decodeResult<LoginResult>(request(QLatin1String(Op::Login),
                                             mapOf(member("user", userCode), member("password", password))));
}

QList<AccountSetInfo> RemoteClient::listAccountSets()
{
    return decodeResult<QList<AccountSetInfo>>(request(QLatin1String(Op::ListAccountSets)));
}

void RemoteClient::createAccountSet(const AccountSetInfo &info)
{
    // The void operations discard the encoded result: only a failure reply matters to them,
    // through the exceptions request() throws.
    request(QLatin1String(Op::CreateAccountSet), toCbor(info));
}

void RemoteClient::renameAccountSet(const QString &code, const QString &newName)
{
    request(QLatin1String(Op::RenameAccountSet), mapOf(member("code", code), member("name", newName)));
}

void RemoteClient::deleteAccountSet(const QString &code)
{
    request(QLatin1String(Op::DeleteAccountSet), mapOf(member("code", code)));
}

qint64 RemoteClient::beginBackup(const QString &code)
{
    return decodeResult<qint64>(request(QLatin1String(Op::BeginBackup), mapOf(member("code", code))));
}

QByteArray RemoteClient::backupChunk(qint64 offset, int maxBytes)
{
    // The size is capped before sending, e.g. 32 MiB asked becomes MaxChunkBytes (16 MiB).
    return decodeResult<QByteArray>(request(QLatin1String(Op::BackupChunk),
                                            mapOf(member("offset", offset), member("maxBytes", qMin(maxBytes, MaxChunkBytes)))));
}

void RemoteClient::endBackup()
{
    request(QLatin1String(Op::EndBackup));
}

void RemoteClient::beginRestore(const AccountSetInfo &target)
{
    request(QLatin1String(Op::BeginRestore), toCbor(target));
}

void RemoteClient::restoreChunk(const QByteArray &bytes)
{
    request(QLatin1String(Op::RestoreChunk), mapOf(member("bytes", bytes)));
}

void RemoteClient::finishRestore()
{
    request(QLatin1String(Op::FinishRestore));
}

void RemoteClient::authorizeAdministrator(const QString &password)
{
    // Once this succeeds, the caller tries again the call that threw
    // AdministratorPasswordRequired.
    request(QLatin1String(Op::AuthorizeAdministrator), mapOf(member("password", password)));
}

} // namespace lm::remote
