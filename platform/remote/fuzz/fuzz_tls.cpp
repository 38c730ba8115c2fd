// libFuzzer entry: each input is what a client sends after its handshake, delivered inside
// TLS to a real server connection (RemoteServer with its own certificate, serving in a
// thread of its own, as LmServer does), so that the reading of frames from a TLS socket, in
// whatever pieces the records bring them, is fuzzed as well as the decoding behind it. After
// each input the server must still shake hands with a new client; crashes, hangs, sanitizer
// reports and a server that stopped answering are the findings.
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/fuzz/AcceptingSession.h"
#include "server/app/SelfSignedCertificate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QThread>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace lm;
using namespace lm::remote;

constexpr int WaitMs = 5000;
// Replies to one input are read until the server closes or stays quiet this long.
constexpr int QuietMs = 20;

struct Server
{
    QThread thread;
    RemoteServer *server = nullptr;
    quint16 port = 0;
};

Server *g_server = nullptr;

QByteArray helloFrame()
{
    return encodeFrame(encodeRequest({1, QLatin1String(Op::Hello), helloArgs()}));
}

// A client that has finished TLS and the protocol's handshake; aborts the run when the
// server does not get that far.
void shakeHands(QSslSocket &socket)
{
    socket.setPeerVerifyMode(QSslSocket::VerifyNone);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), g_server->port);
    if (!socket.waitForEncrypted(WaitMs)) {
        qWarning("the server no longer completes TLS: %s", qPrintable(socket.errorString()));
        std::abort();
    }
    socket.write(helloFrame());
    FrameReader reader(MaxReplyBytes);
    QByteArray payload;
    const QDeadlineTimer deadline(WaitMs);
    while (!reader.next(payload)) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            qWarning("the server no longer answers a handshake");
            std::abort();
        }
        reader.append(socket.readAll());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    new QCoreApplication(*argc, *argv);
    const server::PemPair pem = server::createSelfSignedCertificate(QStringLiteral("localhost"), 2);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(pem.certificate, QSsl::Pem));
    tls.setPrivateKey(QSslKey(pem.privateKey, QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    g_server = new Server;
    g_server->server = new RemoteServer([](const QString &) { return std::make_unique<fuzz::AcceptingSession>(); });
    g_server->server->setTls(tls);
    g_server->server->moveToThread(&g_server->thread);
    g_server->thread.start();
    QMetaObject::invokeMethod(
        g_server->server, [] { g_server->server->listen(QHostAddress::LocalHost, 0); }, Qt::BlockingQueuedConnection);
    g_server->port = g_server->server->serverPort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QSslSocket socket;
    shakeHands(socket);
    socket.write(reinterpret_cast<const char *>(data), qint64(size));
    socket.flush();
    const QDeadlineTimer deadline(WaitMs);
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(QuietMs))
            break;
        socket.readAll();
    }
    socket.abort();
    QSslSocket next;
    shakeHands(next);
    next.abort();
    return 0;
}
