#include "RecordingService.h"
#include "SampleMessages.h"

#include "platform/remote/AccountSetTransfer.h"
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/RemoteServer.h"
#include "platform/remote/WireFormat.h"

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <functional>

using namespace lm;
using namespace lm::remote;

using CallCheck = std::function<void(RemoteClient &, Recorder &)>;
Q_DECLARE_METATYPE(CallCheck)

namespace {

// A RemoteServer serving in a thread of its own, so that the test's blocking clients and
// the server can run at the same time.
class ServerThread
{
public:
    explicit ServerThread(RemoteServer::SessionFactory factory)
    {
        m_server = new RemoteServer(std::move(factory));
        m_server->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(m_server, [this] { m_server->listen(QHostAddress::LocalHost, 0); },
                                  Qt::BlockingQueuedConnection);
        m_port = m_server->serverPort();
    }
    ~ServerThread()
    {
        close();
        m_server->deleteLater();
        m_thread.quit();
        m_thread.wait();
    }
    quint16 port() const { return m_port; }
    int connectionCount()
    {
        int count = 0;
        QMetaObject::invokeMethod(m_server, [&] { count = m_server->connectionCount(); }, Qt::BlockingQueuedConnection);
        return count;
    }
    void close() { QMetaObject::invokeMethod(m_server, [this] { m_server->close(); }, Qt::BlockingQueuedConnection); }

private:
    QThread m_thread;
    RemoteServer *m_server;
    quint16 m_port = 0;
};

RemoteServer::SessionFactory recordingSessions(const std::shared_ptr<Recorder> &recorder)
{
    return [recorder] { return std::make_unique<RecordingService>(recorder); };
}

QByteArray frameOf(const char *op, const QCborMap &args, qint64 id)
{
    Request request;
    request.id = id;
    request.op = QString::fromLatin1(op);
    request.args = args;
    return encodeFrame(encodeRequest(request));
}

QByteArray helloFrame() { return frameOf(Op::Hello, helloArgs(), 1); }

// A peer that speaks raw bytes: sends what a test scripts and collects what comes back.
struct RawPeer
{
    QTcpSocket socket;
    FrameReader reader{MaxReplyBytes};

    explicit RawPeer(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        socket.waitForConnected(5000);
    }
    // Replies that arrive within the time given; stops early once the server has closed.
    QList<Reply> replies(int expected, int ms = 3000)
    {
        QList<Reply> result;
        QDeadlineTimer deadline(ms);
        while (result.size() < expected && !deadline.hasExpired()) {
            QByteArray payload;
            if (reader.next(payload)) {
                result.append(decodeReply(payload));
                continue;
            }
            if (socket.bytesAvailable() == 0 && socket.state() != QAbstractSocket::ConnectedState)
                break;
            socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            reader.append(socket.readAll());
        }
        return result;
    }
    bool closedByServer(int ms = 3000)
    {
        if (socket.state() == QAbstractSocket::ConnectedState)
            socket.waitForDisconnected(ms);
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
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY(client.listAccountSets() == samples::accountSets());
    }

private slots:
    void init()
    {
        m_recorder = std::make_shared<Recorder>();
        m_server = std::make_unique<ServerThread>(recordingSessions(m_recorder));
        QVERIFY(m_server->port() != 0);
    }
    void cleanup()
    {
        m_server.reset();
        QCOMPARE(m_recorder->sessionsAlive.load(), 0);
    }

    void everyCallCrossesTheWire_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<CallCheck>("check");
        QTest::newRow("fetch") << "fetch" << CallCheck([](RemoteClient &c, Recorder &r) {
            QVERIFY(c.fetch(samples::fetchRequest()) == samples::rowSet());
            QVERIFY(r.fetch == samples::fetchRequest());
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
            c.restoreChunk(QByteArray("\0abc", 4));
            QCOMPARE(r.bytes, QByteArray("\0abc", 4));
        });
        QTest::newRow("finish restore") << "finishRestore" << CallCheck([](RemoteClient &c, Recorder &) { c.finishRestore(); });
    }
    void everyCallCrossesTheWire()
    {
        QFETCH(QString, op);
        QFETCH(CallCheck, check);
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        check(client, *m_recorder);
        QCOMPARE(m_recorder->takeOps(), QStringList{op});
    }

    void refusedCallKeepsTheConnection()
    {
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        m_recorder->failWith = QStringLiteral("no such table: XYZ");
        try {
            client.execute(samples::executeRequest());
            QFAIL("the refusal did not arrive");
        } catch (const ConnectionError &) {
            QFAIL("a refused call must not break the link");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("no such table: XYZ"));
        }
        m_recorder->failWith.clear();
        QCOMPARE(client.execute(samples::executeRequest()), 42);
    }

    void requestOverTheLimitIsRefusedBeforeSending()
    {
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY_THROWS_EXCEPTION(DataError, client.restoreChunk(QByteArray(MaxRequestBytes + 1, 'x')));
        QVERIFY(client.isConnected());
        QCOMPARE(client.execute(samples::executeRequest()), 42);
    }

    void backupAndRestoreThroughFiles()
    {
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("001_20080830_LmData.mdb"));
        backupToFile(client, QStringLiteral("001"), file);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("\x00\x01\x02", 3));
        QCOMPARE(m_recorder->takeOps(), (QStringList{"beginBackup", "backupChunk", "endBackup"}));

        QVERIFY_THROWS_EXCEPTION(DataError, backupToFile(client, QStringLiteral("001"), file));
        QCOMPARE(m_recorder->takeOps(), QStringList());

        restoreFromFile(client, file, samples::accountSets().at(1));
        QCOMPARE(m_recorder->takeOps(), (QStringList{"beginRestore", "restoreChunk", "finishRestore"}));
        QCOMPARE(m_recorder->bytes, QByteArray("\x00\x01\x02", 3));
        QVERIFY(m_recorder->info == samples::accountSets().at(1));
    }

    void failedBackupStillEndsIt()
    {
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        QTemporaryDir dir;
        // The double reports 3 bytes; a failing chunk must not leave the snapshot open.
        m_recorder->mutex.lock();
        m_recorder->ops.clear();
        m_recorder->mutex.unlock();
        struct FailingChunks : RecordingService {
            using RecordingService::RecordingService;
            QByteArray backupChunk(qint64, int) override { throw DataError(QStringLiteral("disk I/O error")); }
        } service(m_recorder);
        QVERIFY_THROWS_EXCEPTION(DataError, backupToFile(service, QStringLiteral("001"), dir.filePath(QStringLiteral("x.mdb"))));
        QCOMPARE(m_recorder->takeOps(), (QStringList{"beginBackup", "endBackup"}));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.mdb"))));
    }

    void hostileStreams_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("replyKinds");   // "ok" or the error kind, in order
        QTest::addColumn<bool>("closed");
        QByteArray oversized(FrameHeaderBytes, '\0');
        qToBigEndian(quint32(MaxRequestBytes + 1), oversized.data());
        QCborMap otherVersion = helloArgs();
        otherVersion.insert(QStringLiteral("version"), ProtocolVersion + 1);
        const QByteArray fetch = frameOf(Op::Fetch, wire::encode(samples::fetchRequest()).toMap(), 2);

        QTest::newRow("garbage before hello") << encodeFrame("GET / HTTP/1.0\r\n\r\n") << QStringList{"protocol"} << true;
        QTest::newRow("http instead of frames") << QByteArray("GET / HTTP/1.0\r\n\r\n") << QStringList{"protocol"} << true;
        QTest::newRow("call before hello") << fetch << QStringList{"version"} << true;
        QTest::newRow("other version") << frameOf(Op::Hello, otherVersion, 1) << QStringList{"version"} << true;
        QTest::newRow("oversized header") << helloFrame() + oversized << QStringList{"ok", "protocol"} << true;
        QTest::newRow("garbage after hello") << helloFrame() + encodeFrame("\xff\xff\xff") + fetch
                                             << QStringList{"ok", "protocol", "ok"} << false;
        QTest::newRow("unknown op after hello") << helloFrame() + frameOf("format", {}, 2) + fetch
                                                << QStringList{"ok", "protocol", "ok"} << false;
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
        QTRY_COMPARE(m_server->connectionCount(), 0);
    }

    void clientLeavingMidCallLeavesNothingOpen()
    {
        m_recorder->delayMs = 300;
        {
            RawPeer peer(m_server->port());
            peer.socket.write(helloFrame() + frameOf(Op::Fetch, wire::encode(samples::fetchRequest()).toMap(), 2));
            peer.socket.waitForBytesWritten(1000);
            QTRY_COMPARE(m_recorder->sessionsAlive.load(), 1);
            peer.socket.abort();
        }
        QTRY_COMPARE(m_recorder->sessionsAlive.load(), 0);
        QTRY_COMPARE(m_server->connectionCount(), 0);
        m_recorder->delayMs = 0;
        expectWorkingClient();
    }

    void timeoutBreaksTheLink()
    {
        RemoteClient client;
        client.setTimeout(200);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        m_recorder->delayMs = 1000;
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.execute(samples::executeRequest()));
        QVERIFY(!client.isConnected());
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.execute(samples::executeRequest()));
        m_recorder->delayMs = 0;
        // The server finishes the abandoned call before it serves anyone else.
        client.setTimeout(10000);
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        QCOMPARE(client.execute(samples::executeRequest()), 42);
    }

    void closingTheServerEndsEveryConnection()
    {
        RemoteClient first;
        RemoteClient second;
        first.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        second.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        QCOMPARE(m_recorder->sessionsAlive.load(), 2);
        m_server->close();
        QCOMPARE(m_recorder->sessionsAlive.load(), 0);
        QVERIFY_THROWS_EXCEPTION(ConnectionError, first.listAccountSets());
        QVERIFY_THROWS_EXCEPTION(ConnectionError, second.fetch(samples::fetchRequest()));
    }

    void sessionThatCannotStartRefusesTheHandshake()
    {
        ServerThread failing([]() -> std::unique_ptr<RemoteService> {
            throw DataError(QStringLiteral("unable to open database file"));
        });
        RemoteClient client;
        try {
            client.connectToServer(QStringLiteral("127.0.0.1"), failing.port());
            QFAIL("the handshake was accepted");
        } catch (const ConnectionError &e) {
            QCOMPARE(e.message(), QStringLiteral("unable to open database file"));
        }
        QVERIFY(!client.isConnected());
    }

    void nobodyListening()
    {
        const quint16 port = m_server->port();
        m_server.reset();
        RemoteClient client;
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.connectToServer(QStringLiteral("127.0.0.1"), port));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client.listAccountSets());
    }
};

QTEST_GUILESS_MAIN(RemoteSocketTest)
#include "tst_remote_socket.moc"
