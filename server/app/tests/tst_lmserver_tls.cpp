// The encrypted transport against a real LmServer: what someone watching the loopback sees,
// the server's own certificate and its fingerprint, trust on first use and a changed key in
// the clients (LmClient's connection, lmsql), a site's own certificate, and plain TCP only
// when both sides ask for it.

#include "platform/remote/Fingerprint.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/ServerTrust.h"
#include "server/app/testing/ServerProcess.h"
#include "server/app/tests/E2eClient.h"
#include "server/app/tests/TrafficRelay.h"

#include <QFile>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

using namespace lm;
using namespace lm::remote;
using namespace lm::testing;

namespace {

const QString Loopback = QStringLiteral("127.0.0.1");

QString serverName(quint16 port)
{
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

// What a program run printed, and how it ended.
ToolRun runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &environment,
                   const QByteArray &input = {})
{
    // Input is written and the write channel closed, so a program reading stdin, like
    // --set-admin-password, sees the end of its input. A run that does not end with NormalExit
    // reports status -1 instead of an exit code.
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    process.waitForStarted(10000);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Plain TCP and trust must be set before connectToServer, because the handshake and the trust
// decision happen inside it. UntrustedServer, TrustNotRecorded and ConnectionError therefore come
// out of this helper.
std::unique_ptr<RemoteClient> clientOf(quint16 port, std::shared_ptr<ServerTrust> trust, bool plain = false,
                                       const QString &host = Loopback)
{
    auto client = std::make_unique<RemoteClient>();
    client->setPlainTcp(plain);
    client->setServerTrust(std::move(trust));
    client->connectToServer(host, port);
    return client;
}

// The server's own certificate goes, as when its folder is lost or the machine replaced.
void forgetKey(const ServerProcess &server)
{
    // Removing both files makes the next start create a new pair, which
    // aServerWithANewKeyIsRefused checks through the changed fingerprint.
    QVERIFY(QFile::remove(server.root() + QStringLiteral("/Server/LmServer.key")));
    QVERIFY(QFile::remove(server.root() + QStringLiteral("/Server/LmServer.crt")));
}

} // namespace

class LmServerTlsTest : public QObject
{
    Q_OBJECT

private slots:
    void loopbackTrafficShowsNoSecret_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::newRow("tls") << false;
        // Both ask for plain TCP: the same capture shows everything, so the relay sees it all.
        QTest::newRow("plain tcp") << true;
    }
    void loopbackTrafficShowsNoSecret()
    {
        QFETCH(bool, plain);
        // Each secret mixes Chinese text with an ASCII part, so the capture is searched for
        // multi-byte UTF-8 as well as plain ASCII bytes.
        const QString password = QStringLiteral("口令Pw88");
        const QString adminPassword = QStringLiteral("管理Adm-5531");
        const QString rowText = QStringLiteral("机密帐户Row-4471");
        ServerProcess server;
        // The administrator password is set through stdin before the server starts. The SYS
        // password and the marker row are then written over a direct connection, outside the
        // relay.
        const ToolRun set = runProgram(ServerProcess::buildProgram(QStringLiteral("LmServer")),
                                       {QStringLiteral("--root"), server.root(), QStringLiteral("--set-admin-password")},
                                       server.environment(), adminPassword.toUtf8() + '\n');
        QCOMPARE(set.status, 0);
        const QStringList options = plain ? QStringList{QStringLiteral("--no-tls")} : QStringList{};
        QVERIFY2(server.start({}, options), qPrintable(server.errorString()));
        {
            const auto admin = clientOf(server.port(), std::make_shared<ServerTrust>(), plain);
            QCOMPARE(connectAct(*admin, QStringLiteral("001")).toInt(), 0);
            QCOMPARE(admin->login(QStringLiteral("SYS"), QString()).outcome, LoginResult::LoggedIn);
            admin->execute(executeOf(QStringLiteral("insert into ZH (ID, MC) values (71, '%1')").arg(rowText)));
            admin->execute(executeOf(QStringLiteral("update AppUser set uPassword = '%1' where uCode = 'SYS'").arg(password)));
        }

        // Only the second session passes through TrafficRelay, which records every byte between
        // client and server. It sends the administrator password, the account-set choice, the SYS
        // login and a read of the marker row.
        TrafficRelay relay(server.port());
        const auto client = clientOf(relay.port(), std::make_shared<ServerTrust>(), plain);
        client->authorizeAdministrator(adminPassword);
        QCOMPARE(connectAct(*client, QStringLiteral("001")).toInt(), 0);
        QCOMPARE(client->login(QStringLiteral("SYS"), password).outcome, LoginResult::LoggedIn);
        const RowSet rows = fetchAll(*client, fetchOf(QStringLiteral("pTmp"), QStringLiteral("select MC from ZH where ID = 71")));
        QCOMPARE(rows.rows.value(0).value(0).toString(), rowText);
        client->disconnectFromServer();

        const QByteArray captured = relay.captured();
        // A capture of more than 200 bytes shows that traffic really passed, so the "not
        // contained" checks below cannot pass on an empty capture.
        QVERIFY(captured.size() > 200);
        for (const QString &secret : {password, adminPassword, rowText, QStringLiteral("Row-4471")}) {
            // Under TLS, none of the secrets may appear in the capture. Under plain TCP, all of
            // them must, which shows the relay sees the traffic and makes the TLS case meaningful.
            QCOMPARE(captured.contains(secret.toUtf8()), plain);
        }
        // The protocol name "lanmu-remote" must also be hidden under TLS.
        QCOMPARE(captured.contains(QByteArrayLiteral("lanmu-remote")), plain);
    }

    void theServersOwnCertificateIsKeptPrivate()
    {
        ServerProcess server;
        // Before the server has run, --fingerprint only says so: it makes no certificate.
        const ToolRun early = runProgram(ServerProcess::buildProgram(QStringLiteral("LmServer")),
                                         {QStringLiteral("--root"), server.root(), QStringLiteral("--fingerprint")},
                                         server.environment());
        // Before the first start, --fingerprint ends with status 1 and the "start the server once
        // first" message, and it leaves no certificate file behind.
        QCOMPARE(early.status, 1);
        QVERIFY2(early.err.contains(QStringLiteral("服务器尚未生成证书，请先启动一次服务器")), qPrintable(early.err));
        QVERIFY(!QFile::exists(server.root() + QStringLiteral("/Server/LmServer.crt")));
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QVERIFY(!normalizedFingerprint(server.fingerprint()).isEmpty());
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        // QFile::permissions reports the current user's bits alongside the owner's. They are
        // masked out so the comparison sees only owner, group and other: the key is owner
        // read/write only, and the certificate is also readable by group and others.
        const auto permissionsOf = [&](const char *name) {
            return QFile(server.root() + QStringLiteral("/Server/") + QLatin1String(name)).permissions()
                   & ~(QFile::ReadUser | QFile::WriteUser);
        };
        QCOMPARE(permissionsOf("LmServer.key"), ownerOnly);
        QCOMPARE(permissionsOf("LmServer.crt"), ownerOnly | QFile::ReadGroup | QFile::ReadOther);
        // Beside the running server: the same fingerprint, and the certificate is not made anew.
        const ToolRun printed = runProgram(ServerProcess::buildProgram(QStringLiteral("LmServer")),
                                           {QStringLiteral("--root"), server.root(), QStringLiteral("--fingerprint")},
                                           server.environment());
        QCOMPARE(printed.status, 0);
        // Run beside the live server, --fingerprint prints exactly what the server reports, apart
        // from the trailing newline removed by trimmed().
        QCOMPARE(printed.out.trimmed(), server.fingerprint());
        const auto client = connectedClient(server.port());
        // The fingerprint a client sees during the handshake matches the one printed.
        QCOMPARE(client->serverFingerprint(), server.fingerprint());
        // A restart keeps it.
        QVERIFY(server.stop());
        // The fingerprint is read after stop, then compared with the one after the new start, so a
        // restart must reuse the stored pair.
        const QString before = server.fingerprint();
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QCOMPARE(server.fingerprint(), before);
    }

    void firstUseAsksOnceAndRecords_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accepted") << true;
        QTest::newRow("declined") << false;
    }
    void firstUseAsksOnceAndRecords()
    {
        QFETCH(bool, accepted);
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QTemporaryDir folder;
        const QString store = folder.filePath(QStringLiteral("KnownServers.txt"));
        QStringList asked;
        // The question callback receives the server name and fingerprint; its return value accepts
        // or declines. Every call is recorded, so the test can check how often it was asked.
        const auto trust = std::make_shared<ServerTrust>(store, [&](const QString &name, const QString &fingerprint) {
            asked << name + QLatin1Char(' ') + fingerprint;
            return accepted;
        });
        const QString expected = serverName(server.port()) + QLatin1Char(' ') + server.fingerprint();
        if (!accepted) {
            // Declined: the connection throws UntrustedServer after exactly one question, and no
            // store file is created.
            QVERIFY_THROWS_EXCEPTION(UntrustedServer, clientOf(server.port(), trust));
            QCOMPARE(asked, QStringList{expected});
            QVERIFY(!QFile::exists(store));
            return;
        }
        auto client = clientOf(server.port(), trust);
        QCOMPARE(client->listAccountSets().size(), 1);
        QCOMPARE(asked, QStringList{expected});
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Accepted: the store holds exactly one line, "host:port fingerprint" followed by a
        // newline.
        QCOMPARE(QString::fromUtf8(file.readAll()), expected + QLatin1Char('\n'));
        // Known from now on, also to the next start of the program: no question.
        client = clientOf(server.port(), std::make_shared<ServerTrust>(store, [&](const QString &, const QString &) {
            asked << QStringLiteral("again");
            return true;
        }));
        QCOMPARE(client->listAccountSets().size(), 1);
        QCOMPARE(asked.size(), 1);
    }

    void aServerWithANewKeyIsRefused()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const quint16 port = server.port();
        QTemporaryDir folder;
        const QString store = folder.filePath(QStringLiteral("KnownServers.txt"));
        const auto trust = std::make_shared<ServerTrust>(store);
        // The first connections record the original key, both in this ServerTrust's store and
        // through a first lmsql run under the server's environment.
        clientOf(port, trust);
        QCOMPARE(runProgram(ServerProcess::buildProgram(QStringLiteral("lmsql")),
                            {QStringLiteral("--port"), QString::number(port), QStringLiteral("--accounts")},
                            server.environment())
                     .status,
                 0);
        const QString old = server.fingerprint();

        QVERIFY(server.stop());
        forgetKey(server);
        // The server restarts on the same port, so the recorded "host:port" name matches and the
        // new certificate is seen as a changed key for a known server.
        QVERIFY2(server.start({}, {QStringLiteral("--port"), QString::number(port)}), qPrintable(server.errorString()));
        const QString now = server.fingerprint();
        QVERIFY(now != old);

        QString message;
        try {
            clientOf(port, trust);
        } catch (const UntrustedServer &e) {
            message = e.message();
        }
        // The refusal message must name the old and new fingerprints, the store path in native
        // separators, and the server.
        for (const QString &part : {old, now, QDir::toNativeSeparators(store), serverName(port)})
            QVERIFY2(message.contains(part), qPrintable(message));

        // lmsql refuses too, and takes the new fingerprint when it is given.
        const QString lmsql = ServerProcess::buildProgram(QStringLiteral("lmsql"));
        const QStringList accounts{QStringLiteral("--port"), QString::number(port), QStringLiteral("--accounts")};
        ToolRun run = runProgram(lmsql, accounts, server.environment());
        QCOMPARE(run.status, 1);
        // lmsql ends with status 1 and names both fingerprints and the --fingerprint option.
        QVERIFY2(run.err.contains(old) && run.err.contains(now) && run.err.contains(QStringLiteral("--fingerprint")),
                 qPrintable(run.err));
        // Exit statuses: a value that is not a whole fingerprint gives 2, the old fingerprint
        // gives 1, and the new one gives 0 even in lower case. The final run without the option
        // also gives 0, so the new fingerprint was taken into lmsql's record.
        run = runProgram(lmsql, accounts + QStringList{QStringLiteral("--fingerprint"), QStringLiteral("12:34")},
                         server.environment());
        QCOMPARE(run.status, 2);
        run = runProgram(lmsql, accounts + QStringList{QStringLiteral("--fingerprint"), old}, server.environment());
        QCOMPARE(run.status, 1);
        run = runProgram(lmsql, accounts + QStringList{QStringLiteral("--fingerprint"), now.toLower()}, server.environment());
        QCOMPARE(run.status, 0);
        QCOMPARE(runProgram(lmsql, accounts, server.environment()).status, 0);
    }

    void plainTcpOnlyWhenBothAsk_data()
    {
        // Values come in the order serverPlain, clientPlain. In the mixed rows the names put the
        // client first, so "plain client, tls server" is false, true.
        QTest::addColumn<bool>("serverPlain");
        QTest::addColumn<bool>("clientPlain");
        QTest::newRow("both tls") << false << false;
        QTest::newRow("both plain") << true << true;
        QTest::newRow("plain client, tls server") << false << true;
        QTest::newRow("tls client, plain server") << true << false;
    }
    void plainTcpOnlyWhenBothAsk()
    {
        QFETCH(bool, serverPlain);
        QFETCH(bool, clientPlain);
        ServerProcess server;
        QVERIFY2(server.start({}, serverPlain ? QStringList{QStringLiteral("--no-tls")} : QStringList{}),
                 qPrintable(server.errorString()));
        // A server started with --no-tls has no fingerprint, and a TLS server has one.
        QCOMPARE(server.fingerprint().isEmpty(), serverPlain);
        auto client = std::make_unique<RemoteClient>();
        client->setPlainTcp(clientPlain);
        // The five-second timeout bounds how long a mismatched connection waits before failing.
        client->setTimeout(5000);
        if (serverPlain == clientPlain) {
            client->connectToServer(Loopback, server.port());
            QCOMPARE(client->listAccountSets().size(), 1);
            return;
        }
        // With mismatched sides, connectToServer throws ConnectionError and leaves the client
        // unconnected.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client->connectToServer(Loopback, server.port()));
        QVERIFY(!client->isConnected());
        // The server carries on for those who speak as it does.
        auto right = std::make_unique<RemoteClient>();
        // A client speaking the server's own mode still connects afterwards, so the failed attempt
        // did not stop the server.
        right->setPlainTcp(serverPlain);
        right->connectToServer(Loopback, server.port());
        QCOMPARE(right->listAccountSets().size(), 1);
    }

    // A store that cannot be written stops a first use, which has nothing else to go by, but
    // not a connection whose fingerprint was given and matches.
    void aPinnedServerNeedsNoStore()
    {
        ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        QTemporaryDir folder;
        // The blocker is an ordinary file, so the store path beneath it can never be created.
        QFile blocker(folder.filePath(QStringLiteral("not a folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString store = blocker.fileName() + QStringLiteral("/KnownServers.txt");

        // Unpinned first use must record the key, so an unwritable store throws TrustNotRecorded.
        QVERIFY_THROWS_EXCEPTION(TrustNotRecorded, clientOf(server.port(), std::make_shared<ServerTrust>(store)));
        const auto pinned = std::make_shared<ServerTrust>(store);
        pinned->pin(server.fingerprint());
        // A matching pinned fingerprint connects without writing anything.
        const auto client = clientOf(server.port(), pinned);
        QCOMPARE(client->listAccountSets().size(), 1);
        QVERIFY(!QFile::exists(store));
    }

    void aSiteCertificateIsVerifiedByItsAuthority()
    {
        QTemporaryDir folder;
        const auto path = [&](const char *name) { return folder.filePath(QLatin1String(name)); };
        // These steps need an openssl command on PATH, run with the system environment.
        const auto openssl = [&](const QStringList &args) {
            return runProgram(QStringLiteral("openssl"), args, QProcessEnvironment::systemEnvironment()).status;
        };
        // A private authority and a P-256 server key are made, each lasting two days. The server
        // certificate is signed by the authority and carries DNS:localhost as its subjectAltName,
        // the name the client connects by below.
        QCOMPARE(openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                          "-subj", "/CN=Site CA", "-keyout", path("ca.key"), "-out", path("ca.crt")}),
                 0);
        QCOMPARE(openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=localhost",
                          "-keyout", path("server.key"), "-out", path("server.csr")}),
                 0);
        QFile extensions(path("san.ext"));
        QVERIFY(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=DNS:localhost\n");
        extensions.close();
        QCOMPARE(openssl({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
                          "-CAcreateserial", "-days", "2", "-extfile", path("san.ext"), "-out", path("server.crt")}),
                 0);

        ServerProcess server;
        // The authority's key is not the certificate's: the server does not start.
        const ToolRun mismatched = runProgram(ServerProcess::buildProgram(QStringLiteral("LmServer")),
                                              {QStringLiteral("--root"), server.root(), QStringLiteral("--headless"),
                                               QStringLiteral("--tls-cert"), path("server.crt"), QStringLiteral("--tls-key"),
                                               path("ca.key")},
                                              server.environment());
        QCOMPARE(mismatched.status, 1);
        QVERIFY2(mismatched.err.contains(QStringLiteral("证书文件 %1 与密钥文件 %2 不匹配").arg(path("server.crt"), path("ca.key"))),
                 qPrintable(mismatched.err));
        QVERIFY2(server.start({}, {QStringLiteral("--tls-cert"), path("server.crt"), QStringLiteral("--tls-key"),
                                   path("server.key")}),
                 qPrintable(server.errorString()));
        // With a site pair given, the server does not make its own key.
        QVERIFY(!QFile::exists(server.root() + QStringLiteral("/Server/LmServer.key")));

        // This computer knows the site's authority: the certificate is verified, nothing asked.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        QSslConfiguration withAuthority = before;
        withAuthority.addCaCertificates(path("ca.crt"));
        QSslConfiguration::setDefaultConfiguration(withAuthority);
        const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(before); });
        QTemporaryDir storeFolder;
        const QString store = storeFolder.filePath(QStringLiteral("KnownServers.txt"));
        bool asked = false;
        const auto trust = std::make_shared<ServerTrust>(store, [&](const QString &, const QString &) {
            asked = true;
            return false;
        });
        // Connecting as localhost matches the certificate's name. The chain is verified, the
        // callback (which would decline) is never called, and no store file appears.
        const auto client = clientOf(server.port(), trust, false, QStringLiteral("localhost"));
        QCOMPARE(client->listAccountSets().size(), 1);
        QCOMPARE(client->serverFingerprint(), server.fingerprint());
        QVERIFY(!asked);
        QVERIFY(!QFile::exists(store));
        // A fingerprint pinned on the command line holds for it too.
        const auto pinned = std::make_shared<ServerTrust>();
        // Replaces the first character with a different digit (0 becomes 1, anything else becomes
        // 0), so the pin differs from the real fingerprint in one place. A verified certificate is
        // still refused when the pin does not match.
        pinned->pin(QString(server.fingerprint()).replace(0, 1, server.fingerprint().startsWith(QLatin1Char('0')) ? "1" : "0"));
        QVERIFY_THROWS_EXCEPTION(UntrustedServer, clientOf(server.port(), pinned, false, QStringLiteral("localhost")));
    }
};

QTEST_GUILESS_MAIN(LmServerTlsTest)
#include "tst_lmserver_tls.moc"
