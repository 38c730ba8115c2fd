/*
 * Tests RemoteServer and RemoteClient against each other over plain TCP on localhost. init() gives
 * each test a new Recorder and a ServerThread serving RecordingService sessions, and cleanup()
 * destroys the server and requires every session to be gone. Requests travel either through
 * RemoteClient, whose calls the Recorder captures so the values sent and the values received can
 * be compared, or through RawPeer, which writes scripted bytes and decodes whatever replies come
 * back. GatedService with ExecutingClient holds one call open on the server while the test checks
 * what other connections and close() do; ThreadNotingService records the thread each session is
 * made, called and destroyed in.
 */
#include "RecordingService.h"
#include "SampleMessages.h"

#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/WireFormat.h"
#include "platform/testing/ErrorText.h"

#include <QCborMap>
#include <QCborValue>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <functional>

using namespace lm;
using namespace lm::remote;
using lm::testing::errorOf;

using CallCheck = std::function<void(RemoteClient &, Recorder &)>;
// Registers the check type with the meta-type system so QTest data rows can carry it.
Q_DECLARE_METATYPE(CallCheck)

namespace {

// A RemoteServer serving in a thread of its own, so that the test's blocking clients and
// the server can run at the same time. It serves plain TCP, and the clients ask for it: these
// tests are about the protocol itself (the end-to-end tests run it inside TLS).
class ServerThread
{
public:
    // Creates the server, moves it into its own thread and runs listen there;
    // BlockingQueuedConnection makes the constructor wait until listen has run, so the port can be
    // read on return. Port 0 lets the system choose a free port.
    explicit ServerThread(RemoteServer::SessionFactory factory, ConnectionLimits limits = {})
    {
        m_server = new RemoteServer(std::move(factory), limits);
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_server, [this] { m_server->listen(QHostAddress::LocalHost, 0); },
                                  Qt::BlockingQueuedConnection);
        m_port = m_server->serverPort();
    }
    // Closes while the server's thread still runs, then queues the deletion to that thread before
    // asking it to stop and waiting for it.
    ~ServerThread()
    {
        close();
        m_server->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    QThread *thread() { return &m_thread; }
    int connectionCount()
    {
        int count = 0;
        // Asks for the count in the server's thread and blocks until the answer has been written.
        QMetaObject::invokeMethod(m_server, [&] { count = m_server->connectionCount(); }, Qt::BlockingQueuedConnection);
        return count;
    }
    void close() { QMetaObject::invokeMethod(m_server, [this] { m_server->close(); }, Qt::BlockingQueuedConnection); }
    // Starts closing and returns at once; the server's thread waits in close() meanwhile.
    void closeLater() { QMetaObject::invokeMethod(m_server, [this] { m_server->close(); }, Qt::QueuedConnection); }

private:
    QThread m_thread;
    RemoteServer *m_server;
    quint16 m_port = 0;
};

RemoteServer::SessionFactory recordingSessions(const std::shared_ptr<Recorder> &recorder)
{
    // Each connection gets a new RecordingService, all sharing the one recorder; the string passed
    // to the factory is ignored.
    return [recorder](const QString &) { return std::make_unique<RecordingService>(recorder); };
}

// Holds every execute() on the server until the test opens it.
struct Gate
{
    QSemaphore entered;   // one per call that reached the gate
    QSemaphore open;      // one per call let through
};

class GatedService : public RecordingService
{
public:
    GatedService(std::shared_ptr<Recorder> recorder, std::shared_ptr<Gate> gate)
        : RecordingService(std::move(recorder))
        , m_gate(std::move(gate))
    {
    }
    // Signals that a call has arrived, then blocks this server-side call until the test releases
    // open; each release lets exactly one call through.
    qint64 execute(const ExecuteRequest &request) override
    {
        m_gate->entered.release();
        m_gate->open.acquire();
        return RecordingService::execute(request);
    }

private:
    std::shared_ptr<Gate> m_gate;
};

RemoteServer::SessionFactory gatedSessions(const std::shared_ptr<Recorder> &recorder, const std::shared_ptr<Gate> &gate)
{
    return [recorder, gate](const QString &) { return std::make_unique<GatedService>(recorder, gate); };
}

// The threads a session was made, called and destroyed in.
struct SessionThreads
{
    QMutex mutex;
    QList<QList<QThread *>> sessions;   // per session: made in, then one per call, then ended in
};

class ThreadNotingService : public RecordingService
{
public:
    ThreadNotingService(std::shared_ptr<Recorder> recorder, std::shared_ptr<SessionThreads> threads)
        : RecordingService(std::move(recorder))
        , m_threads(std::move(threads))
    {
        // Takes the next slot under the lock, so sessions made at the same time get distinct
        // slots; the first entry of each slot is the thread that constructed it.
        QMutexLocker lock(&m_threads->mutex);
        m_index = m_threads->sessions.size();
        m_threads->sessions.append({QThread::currentThread()});
    }
    // The destructor's thread is appended last, after one entry per execute().
    ~ThreadNotingService() override { note(); }
    qint64 execute(const ExecuteRequest &request) override
    {
        note();
        return RecordingService::execute(request);
    }

private:
    void note()
    {
        QMutexLocker lock(&m_threads->mutex);
        m_threads->sessions[m_index].append(QThread::currentThread());
    }

    std::shared_ptr<SessionThreads> m_threads;
    qsizetype m_index;
};

// A client calling execute() from a thread of its own, so that the test carries on while
// the call waits on the server.
class ExecutingClient
{
public:
    explicit ExecutingClient(quint16 port)
        : m_thread(QThread::create([this, port] {
            try {
                RemoteClient client;
                client.setPlainTcp(true);
                client.setTimeout(60000);
                client.connectToServer(QStringLiteral("127.0.0.1"), port);
                m_rows = client.execute(samples::executeRequest());
            } catch (const DataError &e) {
                m_failure = e.message();
            }
        }))
    {
        m_thread->start();
    }
    // Waits for the thread so that it never outlives the members its lambda writes.
    ~ExecutingClient() { m_thread->wait(); }
    // The rows affected, once the reply has come; -1 when the call failed.
    qint64 result(QString *failure = nullptr)
    {
        // Gives the call up to 30 s; on timeout it returns -1 without touching failure. The
        // members are read only after a successful wait, so the thread's writes are complete by
        // then.
        if (!m_thread->wait(30000))
            return -1;
        if (failure)
            *failure = m_failure;
        return m_rows;
    }

private:
    qint64 m_rows = -1;
    QString m_failure;
    std::unique_ptr<QThread> m_thread;
};

bool acceptsConnections(quint16 port)
{
    // Any ConnectionError while connecting counts as not listening; other exceptions propagate.
    try {
        RemoteClient client;
        client.setPlainTcp(true);
        client.connectToServer(QStringLiteral("127.0.0.1"), port);
        return true;
    } catch (const ConnectionError &) {
        return false;
    }
}

QByteArray frameOf(const char *op, const QByteArray &args, qint64 id)
{
    // Builds a request frame the same way the client does, for tests that write raw bytes.
    return encodeFrame(encodeRequest({id, QString::fromLatin1(op), args}));
}

// The hello takes id 1, so the scripted frames that follow it use 2 and up.
QByteArray helloFrame() { return frameOf(Op::Hello, helloArgs(), 1); }

// A peer that speaks raw bytes: sends what a test scripts and collects what comes back.
struct RawPeer
{
    QTcpSocket socket;
    // Replies are limited to MaxReplyBytes, as in a client.
    FrameReader reader{MaxReplyBytes};

    explicit RawPeer(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Waits up to 5 s; if connecting fails, the test sees it later as missing replies.
        socket.waitForConnected(5000);
    }
    // Replies that arrive within the time given; stops early once the server has closed.
    QList<Reply> replies(int expected, int ms = 3000)
    {
        QList<Reply> result;
        QDeadlineTimer deadline(ms);
        // Complete frames already buffered are decoded first; the socket is read only when no
        // whole frame is left. The loop ends when enough replies have come, the deadline passes,
        // or the socket has closed with nothing left to read.
        while (result.size() < expected && !deadline.hasExpired()) {
            QByteArray payload;
            if (reader.next(payload)) {
                result.append(decodeReply(payload));
                continue;
            }
            if (socket.bytesAvailable() == 0 && socket.state() != QAbstractSocket::ConnectedState)
                break;
            // qMax keeps each wait at 1 ms or more as the remaining time reaches zero.
            socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            reader.append(socket.readAll());
        }
        return result;
    }
    bool closedByServer(int ms = 3000)
    {
        if (socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForDisconnected(ms);
        // True only when the socket is fully unconnected, not merely closing.
        return socket.state() == QAbstractSocket::UnconnectedState;
    }
};

} // namespace

class RemoteSocketTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<Recorder> m_recorder;
    std::unique_ptr<ServerThread> m_server;

    void expectWorkingClient()
    {
        RemoteClient client;
        client.setPlainTcp(true);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        // A full handshake and round trip on a fresh connection, to show the server still serves
        // others.
        QVERIFY(client.listAccountSets() == samples::accountSets());
    }

private slots:
    // A new recorder and server per test, so nothing recorded in one test shows up in the next.
    void init()
    {
        m_recorder = std::make_shared<Recorder>();
        m_server = std::make_unique<ServerThread>(recordingSessions(m_recorder));
        QVERIFY(m_server->port() != 0);
    }
    void cleanup()
    {
        m_server.reset();
        // Destroying the server must also have destroyed every session it made.
        QCOMPARE(m_recorder->sessionsAlive.load(), 0);
    }

    // Each row calls one client method and checks both the reply against the sample value and what
    // the service received; op is the single name the recorder must hold afterwards.
    void everyCallCrossesTheWire_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<CallCheck>("check");
        QTest::newRow("fetch") << "fetch" << CallCheck([](RemoteClient &c, Recorder &r) {
            QVERIFY(c.fetch(samples::fetchRequest()) == samples::fetchPacket());
            QVERIFY(r.fetch == samples::fetchRequest());
        });
        QTest::newRow("fetch more") << "fetchMore" << CallCheck([](RemoteClient &c, Recorder &r) {
            // Must reach the service as cursor 7 and packet size 50, and return the row set with
            // 0.
            QVERIFY(c.fetchMore(7, 50) == (FetchPacket{samples::rowSet(), 0}));
            QCOMPARE(r.cursor, 7);
            QCOMPARE(r.packetSize, 50);
        });
        QTest::newRow("close cursor") << "closeCursor" << CallCheck([](RemoteClient &c, Recorder &r) {
            c.closeCursor(7);
            QCOMPARE(r.cursor, 7);
        });
        QTest::newRow("apply") << "apply" << CallCheck([](RemoteClient &c, Recorder &r) {
            QVERIFY(c.apply(samples::delta()) == samples::applyResult());
            QVERIFY(r.delta == samples::delta());
        });
        QTest::newRow("execute") << "execute" << CallCheck([](RemoteClient &c, Recorder &r) {
            QCOMPARE(c.execute(samples::executeRequest()), 42);
            QVERIFY(r.execute == samples::executeRequest());
        });
        QTest::newRow("batch") << "batch" << CallCheck([](RemoteClient &c, Recorder &r) {
            QVERIFY(c.batch(samples::batchSteps()) == samples::batchResult());
            QVERIFY(r.steps == samples::batchSteps());
        });
        QTest::newRow("call") << "call" << CallCheck([](RemoteClient &c, Recorder &r) {
            QCOMPARE(c.call(Module::DatasBb, QStringLiteral("SetFilter"), samples::callArgs()), QVariant(QStringLiteral("2008-08-30")));
            QVERIFY(r.callModule == Module::DatasBb);
            QCOMPARE(r.method, QStringLiteral("SetFilter"));
            QCOMPARE(r.callArgs, samples::callArgs());
        });
        QTest::newRow("login") << "login" << CallCheck([](RemoteClient &c, Recorder &r) {
            QVERIFY(c.login(QStringLiteral("SYS"), QStringLiteral("秘密")) == samples::loginResult());
            QCOMPARE(r.user, QStringLiteral("SYS"));
            QCOMPARE(r.password, QStringLiteral("秘密"));
        });
        QTest::newRow("list account sets") << "listAccountSets" << CallCheck([](RemoteClient &c, Recorder &) {
            QVERIFY(c.listAccountSets() == samples::accountSets());
        });
        QTest::newRow("create account set") << "createAccountSet" << CallCheck([](RemoteClient &c, Recorder &r) {
            c.createAccountSet(samples::accountSets().at(1));
            QVERIFY(r.info == samples::accountSets().at(1));
        });
        QTest::newRow("rename account set") << "renameAccountSet" << CallCheck([](RemoteClient &c, Recorder &r) {
            c.renameAccountSet(QStringLiteral("001"), QStringLiteral("新名称"));
            QCOMPARE(r.code, QStringLiteral("001"));
            QCOMPARE(r.name, QStringLiteral("新名称"));
        });
        QTest::newRow("delete account set") << "deleteAccountSet" << CallCheck([](RemoteClient &c, Recorder &r) {
            c.deleteAccountSet(QStringLiteral("002"));
            QCOMPARE(r.code, QStringLiteral("002"));
        });
        QTest::newRow("begin backup") << "beginBackup" << CallCheck([](RemoteClient &c, Recorder &r) {
            QCOMPARE(c.beginBackup(QStringLiteral("001")), 3);
            QCOMPARE(r.code, QStringLiteral("001"));
        });
        QTest::newRow("backup chunk") << "backupChunk" << CallCheck([](RemoteClient &c, Recorder &r) {
            // Offset 1 and length 2 on the service's three-byte stream give its last two bytes.
            QCOMPARE(c.backupChunk(1, 2), QByteArray("\x01\x02"));
            QCOMPARE(r.offset, 1);
            QCOMPARE(r.maxBytes, 2);
        });
        QTest::newRow("end backup") << "endBackup" << CallCheck([](RemoteClient &c, Recorder &) { c.endBackup(); });
        QTest::newRow("begin restore") << "beginRestore" << CallCheck([](RemoteClient &c, Recorder &r) {
            c.beginRestore(samples::accountSets().at(0));
            QVERIFY(r.info == samples::accountSets().at(0));
        });
        QTest::newRow("restore chunk") << "restoreChunk" << CallCheck([](RemoteClient &c, Recorder &r) {
            // A leading zero byte shows the payload is not cut at a zero.
            c.restoreChunk(QByteArray("\0abc", 4));
            QCOMPARE(r.bytes, QByteArray("\0abc", 4));
        });
        QTest::newRow("finish restore") << "finishRestore" << CallCheck([](RemoteClient &c, Recorder &) { c.finishRestore(); });
        QTest::newRow("authorize administrator") << "authorizeAdministrator" << CallCheck([](RemoteClient &c, Recorder &r) {
            c.authorizeAdministrator(QStringLiteral("管理员"));
            QCOMPARE(r.password, QStringLiteral("管理员"));
        });
    }
    void everyCallCrossesTheWire()
    {
        QFETCH(QString, op);
        QFETCH(CallCheck, check);
        RemoteClient client;
        client.setPlainTcp(true);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        check(client, *m_recorder);
        // Exactly this op and no other, so the handshake itself calls nothing on the service.
        QCOMPARE(m_recorder->takeOps(), QStringList{op});
    }

    void refusedCallKeepsTheConnection()
    {
        RemoteClient client;
        client.setPlainTcp(true);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        m_recorder->failWith = QStringLiteral("找不到表 XYZ（no such table: XYZ）");
        // The service's message arrives unchanged as the client's error text.
        QCOMPARE(errorOf([&] { client.execute(samples::executeRequest()); }), m_recorder->failWith);
        QVERIFY2(client.isConnected(), "a refused call must not break the link");
        m_recorder->failWith.clear();
        // Once failWith is cleared, the same connection serves the next call normally.
        QCOMPARE(client.execute(samples::executeRequest()), 42);
    }

    void administratorPasswordRequiredCrossesTheWire()
    {
        RemoteClient client;
        client.setPlainTcp(true);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        m_recorder->failWith = QStringLiteral("需要服务器管理员密码");
        m_recorder->failure = Recorder::AdminFailure;
        QCOMPARE(errorOf<AdministratorPasswordRequired>([&] { client.deleteAccountSet(QStringLiteral("001")); }),
                 QStringLiteral("需要服务器管理员密码"));
        QVERIFY(client.isConnected());
    }

    void requestOverTheLimitIsRefusedBeforeSending()
    {
        RemoteClient client;
        client.setPlainTcp(true);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        // One byte over MaxRequestBytes must throw DataError on the client side, and the link must
        // stay usable for the call that follows.
        QVERIFY_THROWS_EXCEPTION(DataError, client.restoreChunk(QByteArray(MaxRequestBytes + 1, 'x')));
        QVERIFY(client.isConnected());
        QCOMPARE(client.execute(samples::executeRequest()), 42);
    }

    void hostileStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("replyKinds");   // "ok" or the error kind, in order
        QTest::addColumn<bool>("closed");
        // A header only, whose big-endian length field is one more than MaxRequestBytes.
        QByteArray oversized(FrameHeaderBytes, '\0');
        qToBigEndian(quint32(MaxRequestBytes + 1), oversized.data());
        // A hello that differs from a valid one only in its version.
        QCborMap otherVersion = QCborValue::fromCbor(helloArgs()).toMap();
        otherVersion.insert(QStringLiteral("version"), ProtocolVersion + 1);
        const QByteArray fetch = frameOf(Op::Fetch, wire::toCbor(samples::fetchRequest()), 2);

        // A framed payload that is not a request, and raw HTTP that is not a frame at all, both
        // get a protocol error and the connection closed.
        QTest::newRow("garbage before hello") << encodeFrame("GET / HTTP/1.0\r\n\r\n") << QStringList{"protocol"} << true;
        QTest::newRow("http instead of frames") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QStringList{"protocol"} << true;
        // Any op before the hello is answered with a version error and closes the connection.
        QTest::newRow("call before hello") << fetch << QStringList{"version"} << true;
        QTest::newRow("other version") << frameOf(Op::Hello, otherVersion.toCborValue().toCbor(), 1) << QStringList{"version"} << true;
        // After a valid hello, an oversized length alone ends the connection with a protocol
        // error, even before any payload arrives.
        QTest::newRow("oversized header") << helloFrame() + oversized << QStringList{"ok", "protocol"} << true;
        // Before the handshake a frame is never larger than a hello, and its version is read
        // as the number it must be, whatever the peer put there.
        QByteArray largeBeforeHello(FrameHeaderBytes, '\0');
        // Before the hello the limit is MaxHelloBytes, so one byte over it is refused from the
        // header alone.
        qToBigEndian(quint32(MaxHelloBytes + 1), largeBeforeHello.data());
        QTest::newRow("large frame before hello") << largeBeforeHello << QStringList{"protocol"} << true;
        QCborMap arrayVersion = QCborValue::fromCbor(helloArgs()).toMap();
        // The version is replaced by a 1000-element array instead of a number.
        arrayVersion.insert(QStringLiteral("version"), QCborArray::fromVariantList(QVariantList(1000, 0)));
        QTest::newRow("version an array") << frameOf(Op::Hello, arrayVersion.toCborValue().toCbor(), 1)
                                          << QStringList{"version"} << true;
        // After the handshake, an undecodable frame and an unknown op each get an error reply
        // while the connection stays open, and the fetch behind them is still served.
        QTest::newRow("garbage after hello") << helloFrame() + encodeFrame("\xff\xff\xff") + fetch
                                             << QStringList{"ok", "protocol", "ok"} << false;
        QTest::newRow("unknown op after hello") << helloFrame() + frameOf("format", {}, 2) + fetch
                                                << QStringList{"ok", "protocol", "ok"} << false;
        // A frame cut five bytes short is waited for rather than refused: only the hello is
        // answered and the link stays open.
        QTest::newRow("truncated frame") << helloFrame() + fetch.left(fetch.size() - 5) << QStringList{"ok"} << false;
    }
    void hostileStreams()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, replyKinds);
        QFETCH(bool, closed);
        {
            RawPeer peer(m_server->port());
            peer.socket.write(bytes);
            QStringList kinds;
            // One entry per reply received: "ok", or its error kind.
            for (const Reply &reply : peer.replies(int(replyKinds.size())))
                kinds.append(reply.ok ? QStringLiteral("ok") : reply.errorKind);
            QCOMPARE(kinds, replyKinds);
            if (closed)
                QVERIFY(peer.closedByServer());
            else
                QCOMPARE(peer.socket.state(), QAbstractSocket::ConnectedState);
            // Other clients are served meanwhile.
            expectWorkingClient();
        }
        // Whatever the peer did, nothing of it stays once it is gone.
        QTRY_COMPARE(m_recorder->sessionsAlive.load(), 0);
        // Retried, because the connection is torn down in the server's thread some time after the
        // peer has gone.
        QTRY_COMPARE(m_server->connectionCount(), 0);
    }

    void clientLeavingMidCallLeavesNothingOpen()
    {
        // A 300 ms delay keeps the fetch running on the server while the peer aborts.
        m_recorder->delayMs = 300;
        {
            RawPeer peer(m_server->port());
            peer.socket.write(helloFrame() + frameOf(Op::Fetch, wire::toCbor(samples::fetchRequest()), 2));
            peer.socket.waitForBytesWritten(1000);
            // The session exists once the hello is handled; aborting then drops the link while the
            // fetch is still in progress.
            QTRY_COMPARE(m_recorder->sessionsAlive.load(), 1);
            peer.socket.abort();
        }
        QTRY_COMPARE(m_recorder->sessionsAlive.load(), 0);
        QTRY_COMPARE(m_server->connectionCount(), 0);
        // Resets the delay so that the final check runs at normal speed.
        m_recorder->delayMs = 0;
        expectWorkingClient();
    }

    void timeoutBreaksTheLink()
    {
        RemoteClient client;
        client.setPlainTcp(true);
        // 200 ms against the 1000 ms delay set below, so the call times out.
        client.setTimeout(200);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        m_recorder->delayMs = 1000;
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.execute(samples::executeRequest()));
        // After a timeout the client is disconnected, and a further call throws ConnectionError
        // instead of reconnecting.
        QVERIFY(!client.isConnected());
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.execute(samples::executeRequest()));
        m_recorder->delayMs = 0;
        // The abandoned call runs to its end in its own connection's thread; a new
        // connection is served meanwhile.
        client.setTimeout(10000);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        QCOMPARE(client.execute(samples::executeRequest()), 42);
    }

    void clientWaitsAsLongAsTheServerLetsACallRun()
    {
        ConnectionLimits limits;
        // The call runs 600 ms, three times the client's 200 ms timeout but under this 1000 ms
        // limit, and the test requires it to succeed with the link intact.
        limits.longestCallMs = 1000;
        ServerThread server(recordingSessions(m_recorder), limits);
        RemoteClient client;
        client.setPlainTcp(true);
        client.setTimeout(200);
        client.connectToServer(QStringLiteral("127.0.0.1"), server.port());
        m_recorder->delayMs = 600;
        // Resets the delay on every exit, including a failed check that returns early.
        const auto noDelay = qScopeGuard([this] { m_recorder->delayMs = 0; });
        QCOMPARE(client.execute(samples::executeRequest()), 42);
        QVERIFY(client.isConnected());
    }

    void closingTheServerEndsEveryConnection()
    {
        RemoteClient first;
        first.setPlainTcp(true);
        RemoteClient second;
        second.setPlainTcp(true);
        first.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        second.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        // Each handshake made one session.
        QCOMPARE(m_recorder->sessionsAlive.load(), 2);
        m_server->close();
        // close() blocks until the server has closed, so the sessions are already destroyed and no
        // retry is needed.
        QCOMPARE(m_recorder->sessionsAlive.load(), 0);
        QVERIFY_THROWS_EXCEPTION(ConnectionError, first.listAccountSets());
        QVERIFY_THROWS_EXCEPTION(ConnectionError, second.fetch(samples::fetchRequest()));
    }

    void slowCallHoldsUpOnlyItsOwnConnection()
    {
        const auto gate = std::make_shared<Gate>();
        // Releases the gate many times on every exit, so a gated call never stays blocked when a
        // check fails early and ExecutingClient's destructor can finish waiting.
        const auto openGate = qScopeGuard([&gate] { gate->open.release(100); });
        ServerThread server(gatedSessions(m_recorder, gate));
        ExecutingClient slow(server.port());
        // Waits until the slow call is inside execute() on the server.
        QVERIFY(gate->entered.tryAcquire(1, 10000));

        // While that call waits, another client shakes hands and is answered.
        RemoteClient other;
        other.setPlainTcp(true);
        other.setTimeout(10000);
        other.connectToServer(QStringLiteral("127.0.0.1"), server.port());
        QVERIFY(other.listAccountSets() == samples::accountSets());
        // The blocked session and this one are both alive.
        QCOMPARE(m_recorder->sessionsAlive.load(), 2);

        gate->open.release();
        QCOMPARE(slow.result(), 42);
    }

    void eachSessionLivesInTheThreadOfItsConnection()
    {
        const auto threads = std::make_shared<SessionThreads>();
        QThread *accepting = nullptr;   // all the threads compared were alive at the same time
        {
            ServerThread server([recorder = m_recorder, threads](const QString &) {
                return std::make_unique<ThreadNotingService>(recorder, threads);
            });
            accepting = server.thread();
            RemoteClient first;
            first.setPlainTcp(true);
            RemoteClient second;
            second.setPlainTcp(true);
            first.connectToServer(QStringLiteral("127.0.0.1"), server.port());
            second.connectToServer(QStringLiteral("127.0.0.1"), server.port());
            // first calls twice and second once, which gives the four and three entries checked
            // below.
            for (RemoteClient *client : {&first, &second, &first})
                QCOMPARE(client->execute(samples::executeRequest()), 42);
        }
        QCOMPARE(threads->sessions.size(), 2);
        const QList<QThread *> &first = threads->sessions.at(0);
        const QList<QThread *> &second = threads->sessions.at(1);
        QCOMPARE(first.size(), 4);    // made, two calls, ended
        QCOMPARE(second.size(), 3);
        // Every entry equals the first, so each session was made, called and destroyed in a single
        // thread.
        QCOMPARE(first.count(first.constFirst()), first.size());
        QCOMPARE(second.count(second.constFirst()), second.size());
        QVERIFY(first.constFirst() != second.constFirst());
        // And neither of those threads is the one the server accepts connections in.
        QVERIFY(first.constFirst() != accepting);
        QVERIFY(second.constFirst() != accepting);
    }

    void closingLetsTheCallInHandFinishAndDeliversItsReply()
    {
        const auto gate = std::make_shared<Gate>();
        const auto openGate = qScopeGuard([&gate] { gate->open.release(100); });
        ServerThread server(gatedSessions(m_recorder, gate));
        ExecutingClient slow(server.port());
        QVERIFY(gate->entered.tryAcquire(1, 10000));
        RemoteClient idle;
        idle.setPlainTcp(true);
        idle.connectToServer(QStringLiteral("127.0.0.1"), server.port());

        // Queued, so the test thread keeps running while the server's thread waits inside close().
        server.closeLater();
        // The server stops listening at once and waits for the call.
        QTRY_VERIFY(!acceptsConnections(server.port()));
        gate->open.release();
        // The call in progress when close began still gets its reply.
        QCOMPARE(slow.result(), 42);
        QTRY_COMPARE(m_recorder->sessionsAlive.load(), 0);
        // The idle connection was ended by the close.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, idle.listAccountSets());
    }

    void connectionsOverTheLimitAreRefusedAfterTheirHandshake()
    {
        ConnectionLimits limits;
        limits.maxConnections = 2;
        ServerThread server(recordingSessions(m_recorder), limits);
        auto first = std::make_unique<RemoteClient>();
        first->setPlainTcp(true);
        first->connectToServer(QStringLiteral("127.0.0.1"), server.port());
        RemoteClient second;
        second.setPlainTcp(true);
        second.connectToServer(QStringLiteral("127.0.0.1"), server.port());
        RemoteClient third;
        third.setPlainTcp(true);
        // The third client completes its handshake and is then refused; the message includes the
        // limit of 2.
        QCOMPARE(errorOf<ConnectionError>([&] { third.connectToServer(QStringLiteral("127.0.0.1"), server.port()); }),
                 QStringLiteral("服务器连接数已达上限（2）"));
        QVERIFY(!third.isConnected());
        QCOMPARE(m_recorder->sessionsAlive.load(), 2);
        QCOMPARE(server.connectionCount(), 2);
        // The clients served lost nothing; once one has gone, its place is free.
        QVERIFY(second.listAccountSets() == samples::accountSets());
        // Destroying first drops its connection; the count falls in the server's thread, so the
        // check is retried.
        first.reset();
        QTRY_COMPARE(server.connectionCount(), 1);
        third.connectToServer(QStringLiteral("127.0.0.1"), server.port());
        QCOMPARE(third.execute(samples::executeRequest()), 42);
    }

    void connectionWithoutHandshakeIsClosedInTime_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("nothing") << QByteArray();
        // Half of a valid hello frame, so the server waits for a frame that never completes.
        QTest::newRow("half a hello") << helloFrame().left(helloFrame().size() / 2);
    }
    void connectionWithoutHandshakeIsClosedInTime()
    {
        QFETCH(QByteArray, bytes);
        ConnectionLimits limits;
        limits.handshakeTimeoutMs = 300;
        ServerThread server(recordingSessions(m_recorder), limits);
        RawPeer peer(server.port());
        peer.socket.write(bytes);
        // 10 s is an upper bound; the reply is expected after the 300 ms handshake limit.
        const QList<Reply> replies = peer.replies(1, 10000);
        QCOMPARE(replies.size(), 1);
        // Id 0, since no request was ever read to take an id from.
        QCOMPARE(replies.at(0).id, qint64(0));
        QCOMPARE(replies.at(0).errorKind, QStringLiteral("protocol"));
        // The message states the 300 ms limit as 0.3.
        QCOMPARE(replies.at(0).errorMessage, QStringLiteral("0.3 秒内没有收到握手请求，连接已关闭"));
        QVERIFY(peer.closedByServer());
        QTRY_COMPARE(server.connectionCount(), 0);
        QCOMPARE(m_recorder->sessionsAlive.load(), 0);
    }

    void sessionEndingItselfClosesTheConnectionAfterItsReply()
    {
        m_recorder->failWith = QStringLiteral("登录失败次数过多，连接已关闭");
        m_recorder->failure = Recorder::ClosingFailure;
        RawPeer peer(m_server->port());
        // The second call, sent before the first is answered, is never served.
        peer.socket.write(helloFrame() + frameOf(Op::ListAccountSets, {}, 2) + frameOf(Op::ListAccountSets, {}, 3));
        // Asks for three replies and expects two, because the server closes after the second.
        const QList<Reply> replies = peer.replies(3);
        QCOMPARE(replies.size(), 2);
        QVERIFY(replies.at(0).ok);
        QCOMPARE(replies.at(1).id, qint64(2));
        // SessionClosed reaches the client as a data error carrying its message, before the
        // connection is closed.
        QCOMPARE(replies.at(1).errorKind, QStringLiteral("data"));
        QCOMPARE(replies.at(1).errorMessage, QStringLiteral("登录失败次数过多，连接已关闭"));
        QVERIFY(peer.closedByServer());
        // Only the first listAccountSets reached the service.
        QCOMPARE(m_recorder->takeOps(), QStringList{"listAccountSets"});
        QTRY_COMPARE(m_recorder->sessionsAlive.load(), 0);
        QTRY_COMPARE(m_server->connectionCount(), 0);
    }

    void sessionThatCannotStartRefusesTheHandshake()
    {
        // The factory throws instead of making a session, so the handshake fails on the server.
        ServerThread failing([](const QString &) -> std::unique_ptr<ServedSession> {
            throw DataError(QStringLiteral("无法打开数据库文件（unable to open database file）"));
        });
        RemoteClient client;
        client.setPlainTcp(true);
        // The factory's message reaches the client unchanged, as a ConnectionError.
        QCOMPARE(errorOf<ConnectionError>([&] { client.connectToServer(QStringLiteral("127.0.0.1"), failing.port()); }),
                 QStringLiteral("无法打开数据库文件（unable to open database file）"));
        QVERIFY(!client.isConnected());
    }

    void nobodyListening()
    {
        // The port stays known after the server is destroyed and stops listening.
        const quint16 port = m_server->port();
        m_server.reset();
        RemoteClient client;
        client.setPlainTcp(true);
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.connectToServer(QStringLiteral("127.0.0.1"), port));
        // A client that never connected also throws ConnectionError on a call.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.listAccountSets());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(RemoteSocketTest)
#include "tst_remote_socket.moc"
