// LmServer --engine postgresql on the cluster LM_TEST_PG names (skipped without one): it makes
// its installation on first start and serves the demo account set to lmsql, and a set backed
// up from a server on SQLite restores onto it, the way an installation moves to PostgreSQL.

#include "server/app/testing/ServerProcess.h"
#include "server/app/tests/E2eClient.h"

#include <QTemporaryDir>
#include <QTest>

using namespace lm::testing;

class LmServerPostgresTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_connection = qEnvironmentVariable("LM_TEST_PG");
        if (m_connection.isEmpty())
            QSKIP("LM_TEST_PG is not set: no PostgreSQL cluster to test on");
        m_directory = QStringLiteral("t_%1").arg(QCoreApplication::applicationPid());
        dropPostgresInstallation(m_connection, m_directory);
    }
    void cleanupTestCase()
    {
        if (!m_directory.isEmpty())
            dropPostgresInstallation(m_connection, m_directory);
    }

    void servesTheDemoSetAndTakesSetsMovedFromSqlite()
    {
        ServerProcess postgres;
        const QStringList engine{QStringLiteral("--engine"), QStringLiteral("postgresql"), QStringLiteral("--pg"),
                                 m_connection, QStringLiteral("--pg-database"), m_directory};
        QVERIFY2(postgres.start({}, engine), qPrintable(postgres.errorString()));
        const quint16 port = postgres.port();
        ToolRun run = lmsql(port, {"--accounts"});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains(QStringLiteral("\n001\t")), qPrintable(run.out));
        run = lmsql(port, {"--account", "001", "select uCode from AppUser"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("uCode\nSYS\n"));
        QCOMPARE(lmsql(port, {"--account", "001", "insert into ZH (ID, MC) values (7, '现金')"}).out, QStringLiteral("1\n"));
        QCOMPARE(lmsql(port, {"--account", "001", "select MC from ZH where ID = 7"}).out, QStringLiteral("MC\n现金\n"));

        ServerProcess sqlite;
        QVERIFY2(sqlite.start(), qPrintable(sqlite.errorString()));
        QCOMPARE(lmsql(sqlite.port(), {"--account", "001", "insert into DQ (ID, MC) values (77, '迁移前')"}).status, 0);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("001.mdb"));
        QCOMPARE(lmsql(sqlite.port(), {"--account", "001", "--backup", "001", file}).status, 0);
        run = lmsql(port, {"--restore", file, "002", "迁来的帐套"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        run = lmsql(port, {"--account", "002", "select MC from DQ where ID = 77"});
        QCOMPARE(run.out, QStringLiteral("MC\n迁移前\n"));

        // A second start finds the installation made and serves it as it is.
        QVERIFY(postgres.stop());
        QVERIFY2(postgres.start({}, engine), qPrintable(postgres.errorString()));
        run = lmsql(postgres.port(), {"--accounts"});
        QVERIFY2(run.out.contains(QStringLiteral("\n002\t迁来的帐套\t")), qPrintable(run.out));
        QVERIFY(postgres.stop());
    }

private:
    QString m_connection;
    QString m_directory;
};

QTEST_GUILESS_MAIN(LmServerPostgresTest)
#include "tst_lmserver_postgres.moc"
