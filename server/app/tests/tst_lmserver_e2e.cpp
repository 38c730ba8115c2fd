/*
 * Drives a real LmServer process end to end through RemoteClient, raw TLS sockets, the lmsql tool
 * and a second LmServer run. init starts a fresh server for every test, and cleanup requires stop
 * to succeed. So any test that stops or replaces m_server starts it again before returning.
 * Assertions on server logging poll m_server->output() with QTRY_VERIFY, because the text arrives
 * from another process.
 */
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteClient.h"
#include "server/app/testing/ServerProcess.h"
#include "server/app/tests/E2eClient.h"

#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace lm;
using namespace lm::remote;
using lm::testing::ServerProcess;
using namespace lm::testing;

class LmServerEndToEndTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServerProcess> m_server;

    // Each call opens a new connection, so each counts against the server's connection limit.
    std::unique_ptr<RemoteClient> connected()
    {
        auto client = std::make_unique<RemoteClient>();
        client->connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        return client;
    }
    // Any ConnectionError, from connecting or from listing, yields false instead of failing the
    // test, so this can be polled.
    bool acceptsAConnection()
    {
        try {
            return connected()->listAccountSets().size() == 1;
        } catch (const ConnectionError &) {
            return false;
        }
    }

    // The build's LmServer, or a copy of it in another folder (empty when it cannot be made).
    static void programs()
    {
        // Data rows shared by two tests: false runs the build's program, true runs a copy in a
        // temporary folder.
        QTest::addColumn<bool>("copied");
        QTest::newRow("same program") << false;
        QTest::newRow("copy in another folder") << true;
    }
    static QString program(bool copied, const QTemporaryDir &folder)
    {
        const QString built = ServerProcess::buildProgram(QStringLiteral("LmServer"));
        if (!copied)
            return built;
        const QString copy = folder.filePath(QStringLiteral("LmServer"));
        // The copy is made owner-only readable, writable and executable. A failed copy or
        // permission change returns an empty string, which the callers reject with QVERIFY.
        const bool made = QFile::copy(built, copy)
                          && QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return made ? copy : QString();
    }

private slots:
    void init()
    {
        m_server = std::make_unique<ServerProcess>();
        // A failed start fails the test with the process's own error text.
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    }
    void cleanup()
    {
        QVERIFY(m_server->stop());
        m_server.reset();
    }

    void clientOpensAnAccountSetAndFetches()
    {
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
        const QList<AccountSetInfo> sets = client.listAccountSets();
        QCOMPARE(sets.size(), 1);
        QCOMPARE(sets.at(0).code, QStringLiteral("001"));
        // The account-set selection must answer 0 before login is tried.
        QCOMPARE(connectAct(client, QStringLiteral("001")).toInt(), 0);
        QCOMPARE(client.login(QStringLiteral("SYS"), QString()).outcome, LoginResult::LoggedIn);
        FetchRequest request;
        request.provider = QStringLiteral("pZh");
        const RowSet rows = fetchAll(client, request);
        QVERIFY(rows.columnIndex(QStringLiteral("ID")) >= 0);
        QVERIFY(rows.columnIndex(QStringLiteral("aYHL")) >= 0);
        // The server date must be a four-digit year, two-digit month and two-digit day, and
        // nothing else.
        QVERIFY(client.call(Module::Datas, QStringLiteral("GetServerDate"), {}).toString()
                    .contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"))));
    }

    void lmsqlSelectsAndUpdates()
    {
        const quint16 port = m_server->port();
        // For insert and update, lmsql prints the affected row count on one line.
        ToolRun run = lmsql(port, {"--account", "001", "insert into ZH (ID, MC, YHL) values (7, '现金', 0)"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QStringLiteral("1\n"));
        run = lmsql(port, {"--account", "001", "update ZH set MC = 'O''Neil' where ID = 7"});
        QCOMPARE(run.out, QStringLiteral("1\n"));
        run = lmsql(port, {"--account", "001", "select ID, MC, YHL, QCJE from ZH where ID = 7"});
        QCOMPARE(run.status, 0);
        // The output is tab-separated with a header row. The SQL-escaped O''Neil comes back as
        // O'Neil, and the unset QCJE prints as an empty last field.
        QCOMPARE(run.out, QStringLiteral("ID\tMC\tYHL\tQCJE\n7\tO'Neil\t0\t\n"));
        // Statements from standard input, one per line; a failing one does not stop the rest.
        run = lmsql(port, {"--account", "001"},
                    "update ZH set QCJE = 12.5 where ID = 7\nselect nothing from nowhere\nselect QCJE from ZH where ID = 7\n");
        // Status 1 reports the one failing statement, while the output of the two good statements
        // is still there.
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out, QStringLiteral("1\nQCJE\n12.5\n"));
        QVERIFY(run.err.contains(QStringLiteral("nowhere")));
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("update ZH set QCJE = 12.5 where ID = 7")));
    }

    void guardRefusesUpdateWithoutSet()
    {
        const ToolRun run = lmsql(m_server->port(), {"--account", "001", "update ZH"});
        QCOMPARE(run.status, 1);
        QVERIFY(!run.err.isEmpty());
        QCOMPARE(run.out, QString());
        // A refused update writes nothing to standard output, and the server logs it with the Not
        // Execute prefix.
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("Not Execute: update ZH")));
    }

    void providerAndCallFromLmsql()
    {
        ToolRun run = lmsql(m_server->port(), {"--account", "001", "--provider", "pSfkfs"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.startsWith(QStringLiteral("ID\t")));
        run = lmsql(m_server->port(), {"--call", "GetServerDateTime"});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\n$"))));
        run = lmsql(m_server->port(), {"--accounts"});
        // The second line, after the header, must start with the code 001 in its first tab field.
        QCOMPARE(run.out.section(QLatin1Char('\n'), 1, 1).section(QLatin1Char('\t'), 0, 0), QStringLiteral("001"));
    }

    void backupAndRestoreUnderANewCode()
    {
        const quint16 port = m_server->port();
        QCOMPARE(lmsql(port, {"--account", "001", "insert into ZH (ID, MC) values (9, '备份前')"}).status, 0);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("001_backup_LmData.mdb"));
        ToolRun run = lmsql(port, {"--account", "001", "--backup", "001", file});
        QCOMPARE(run.status, 0);
        QFile backup(file);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        // The first 16 bytes cover the SQLite file header, so the backup is a plain SQLite file.
        QVERIFY(backup.read(16).startsWith("SQLite format 3"));

        // An existing file is never replaced.
        QCOMPARE(lmsql(port, {"--account", "001", "--backup", "001", file}).status, 1);

        // Restores the backup file as set 002 under a new name, and the listing below must show
        // that name.
        run = lmsql(port, {"--restore", file, "002", "恢复的帐套"});
        QCOMPARE(run.status, 0);
        run = lmsql(port, {"--accounts"});
        QVERIFY(run.out.contains(QStringLiteral("\n002\t恢复的帐套\t")));
        run = lmsql(port, {"--account", "002", "select MC from ZH where ID = 9"});
        QCOMPARE(run.out, QStringLiteral("MC\n备份前\n"));
        // Restoring onto a code in use is refused.
        QCOMPARE(lmsql(port, {"--restore", file, "002", "again"}).status, 1);
    }

    void hostileBytesDoNotDisturbOthers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray oversized(FrameHeaderBytes, '\0');
        // A frame header whose big-endian length field holds the largest quint32.
        qToBigEndian(quint32(0xFFFFFFFF), oversized.data());
        QTest::newRow("http") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
        QTest::newRow("oversized") << oversized;
        // A correctly framed message whose 300-byte payload is all 0xff.
        QTest::newRow("garbage frame") << encodeFrame(QByteArray(300, '\xff'));
    }
    void hostileBytesDoNotDisturbOthers()
    {
        QFETCH(QByteArray, bytes);
        // The bystander is logged in before the hostile connection, so its session must survive
        // it.
        const auto bystander = loggedInClient(m_server->port());

        // Inside TLS, where the protocol runs.
        QSslSocket raw;
        // The test server's certificate is not checked, so the TLS handshake succeeds whatever
        // certificate it presents.
        raw.setPeerVerifyMode(QSslSocket::VerifyNone);
        raw.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY(raw.waitForEncrypted(5000));
        raw.write(bytes);
        // The server itself must drop the hostile connection, and QTRY_COMPARE waits for that.
        QTRY_COMPARE(raw.state(), QAbstractSocket::UnconnectedState);

        FetchRequest request;
        request.provider = QStringLiteral("pZh");
        QVERIFY(bystander->fetch(request).rows.columnIndex(QStringLiteral("MC")) >= 0);
        // A new connection is still accepted after the hostile one.
        QCOMPARE(connected()->listAccountSets().size(), 1);
    }

    void closingEndsEveryConnection()
    {
        const auto client = connected();
        QCOMPARE(connectAct(*client, QStringLiteral("001")).toInt(), 0);
        QVERIFY(m_server->stop());
        // Once the server has stopped, the old client's next request throws ConnectionError.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client->listAccountSets());
        QVERIFY(m_server->start());   // cleanup() stops it again
    }

    void secondStartOnTheSameRootEndsTheFirst_data() { programs(); }
    void secondStartOnTheSameRootEndsTheFirst()
    {
        QFETCH(bool, copied);
        QTemporaryDir folder;
        const QString started = program(copied, folder);
        QVERIFY(!started.isEmpty());
        const auto client = connected();
        QCOMPARE(connectAct(*client, QStringLiteral("001")).toInt(), 0);

        // Same root and runtime folder as m_server, which is what makes the second start end the
        // first.
        ServerProcess second(m_server->root(), m_server->runtimeDir());
        QVERIFY2(second.start(started), qPrintable(second.errorString()));
        // The first server was asked to close, and did so cleanly.
        QVERIFY(m_server->process().waitForFinished(10000));
        // Exit code 0 shows the first server closed cleanly rather than being killed.
        QCOMPARE(m_server->process().exitCode(), 0);
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client->listAccountSets());

        RemoteClient again;
        again.connectToServer(QStringLiteral("127.0.0.1"), second.port());
        QCOMPARE(again.listAccountSets().size(), 1);
        QVERIFY(second.stop());
        // Restarted so that cleanup has a running server to stop.
        QVERIFY(m_server->start());
    }

    void serversOfOtherRootsRunSideBySide_data() { programs(); }
    void serversOfOtherRootsRunSideBySide()
    {
        QFETCH(bool, copied);
        QTemporaryDir folder;
        const QString started = program(copied, folder);
        QVERIFY(!started.isEmpty());
        // The same runtime folder: only the roots keep the two apart.
        ServerProcess other(QString(), m_server->runtimeDir());
        QVERIFY2(other.start(started), qPrintable(other.errorString()));
        // The first server must keep running while the other runs beside it.
        QCOMPARE(m_server->process().state(), QProcess::Running);
        RemoteClient client;
        client.connectToServer(QStringLiteral("127.0.0.1"), other.port());
        QCOMPARE(client.listAccountSets().size(), 1);
        QCOMPARE(connected()->listAccountSets().size(), 1);
        QVERIFY(other.stop());
        QCOMPARE(m_server->process().state(), QProcess::Running);
    }

    void connectionsOverTheLimitAreRefused()
    {
        QVERIFY(m_server->stop());
        // Restarted with a limit of one connection, so the second client below is over it.
        QVERIFY2(m_server->start({}, {QStringLiteral("--max-connections"), QStringLiteral("1")}),
                 qPrintable(m_server->errorString()));
        auto first = connected();
        RemoteClient second;
        try {
            second.connectToServer(QStringLiteral("127.0.0.1"), m_server->port());
            QFAIL("the connection over the limit was accepted");
        } catch (const ConnectionError &e) {
            // The refusal text is compared exactly.
            QCOMPARE(e.message(), QStringLiteral("服务器连接数已达上限（1）"));
        }
        // The refusal took nothing from the connection served.
        QCOMPARE(first->listAccountSets().size(), 1);
        // Once it has gone, its place is free again.
        first.reset();
        // Asked until it holds, and not again after: each asking is a connection of its own.
        bool servedAgain = false;
        // Once servedAgain is true, the short-circuit skips acceptsAConnection on QTRY_VERIFY's
        // later checks, so no extra connections are opened.
        QTRY_VERIFY(servedAgain || (servedAgain = acceptsAConnection()));
    }

    void setAdminPasswordBesideARunningServer()
    {
        // Run beside the server on its root: stores the password, leaves the server running.
        const auto setPassword = [this](const QByteArray &input) {
            QProcess set;
            // The same environment as the running server, so both work on the same setup.
            set.setProcessEnvironment(m_server->environment());
            set.start(ServerProcess::buildProgram(QStringLiteral("LmServer")),
                      {QStringLiteral("--root"), m_server->root(), QStringLiteral("--set-admin-password")});
            set.waitForStarted(10000);
            set.write(input);
            set.closeWriteChannel();
            set.waitForFinished(30000);
            // The waits' results are not checked; the exit code and standard output carry the
            // outcome.
            return std::pair{set.exitCode(), QString::fromUtf8(set.readAllStandardOutput())};
        };
        const auto stored = [this] {
            QFile file(m_server->root() + QStringLiteral("/Server/LmServer.ini"));
            // A missing or unreadable file gives empty bytes, so the later contains checks come
            // out false.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        auto [status, out] = setPassword("管理 secret\n");
        QCOMPARE(status, 0);
        QVERIFY2(out.startsWith(QStringLiteral("已设置服务器管理员密码")), qPrintable(out));
        QVERIFY(stored().contains("Key="));
        // The stored key must not contain the plain password.
        QVERIFY(!stored().contains("secret"));
        const QFileDevice::Permissions othersMay = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                   | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Every group and other read or write bit must be clear on the settings file.
        QCOMPARE(QFile::permissions(m_server->root() + QStringLiteral("/Server/LmServer.ini")) & othersMay,
                 QFileDevice::Permissions());
        QCOMPARE(m_server->process().state(), QProcess::Running);
        QVERIFY(acceptsAConnection());

        // No line at all changes nothing; an empty line clears the password.
        QCOMPARE(setPassword(QByteArray()).first, 2);
        QVERIFY(stored().contains("Key="));
        std::tie(status, out) = setPassword("\n");
        QCOMPARE(status, 0);
        QVERIFY2(out.startsWith(QStringLiteral("已清除服务器管理员密码")), qPrintable(out));
        // Clearing removes the Key entry entirely.
        QVERIFY(!stored().contains("Key="));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(LmServerEndToEndTest)
#include "tst_lmserver_e2e.moc"
