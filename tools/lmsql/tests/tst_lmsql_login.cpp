// lmsql against a real LmServer: it logs in before running statements, and passes the
// administrator password on to the account-set operations that need it.
#include "server/app/testing/ServerProcess.h"

#include <QProcess>
#include <QTest>

using lm::testing::ServerProcess;

namespace {

// The exit code, or -1 when the process did not exit normally, plus standard output and standard
// error read as UTF-8.
struct ToolRun
{
    int status = -1;
    QString out;
    QString err;
};

// Writes the input and then closes standard input, so a program that reads it (lmsql with no SQL,
// or LmServer --set-admin-password) sees the end instead of waiting.
ToolRun run(const QString &program, const QStringList &args, const QProcessEnvironment &environment,
            const QByteArray &input = {})
{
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

} // namespace

class LmsqlLoginTest : public QObject
{
    Q_OBJECT

private slots:
    // Adds the clerk through lmsql itself, logged in as SYS with an empty password; this also
    // shows that a plain login works.
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        // The clerk "KJ" has a password.
        QCOMPARE(lmsql({"--account", "001", "insert into AppUser (ID, uCode, uName, uPassword, gName) "
                                            "values (2, 'KJ', '会计', 'k1', '系统管理员')"}).status, 0);
    }

    void logsInBeforeStatements_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("passwordVariable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        const QString sql = QStringLiteral("select count(*) as users from AppUser");
        // The count is 2 because the table holds SYS and the clerk added above.
        QTest::newRow("SYS, empty password") << QStringList{"--account", "001", sql} << QString() << 0 << "users\n2\n";
        QTest::newRow("password option") << QStringList{"--account", "001", "--user", "KJ", "--password", "k1", sql}
                                         << QString() << 0 << "users\n2\n";
        // The code is given in lowercase and the password only through LMSQL_PASSWORD; the row
        // expects that login to succeed.
        QTest::newRow("password variable") << QStringList{"--account", "001", "--user", "kj", sql} << "k1" << 0
                                           << "users\n2\n";
        QTest::newRow("wrong password") << QStringList{"--account", "001", "--user", "KJ", sql} << "k2" << 1
                                        << "登录被拒绝：用户 KJ 的密码错误";
        QTest::newRow("no such user") << QStringList{"--account", "001", "--user", "X", sql} << QString() << 1
                                      << "登录被拒绝：帐套 001 没有用户 X";
        // No --account means lmsql skips the login, and the server refuses the statement itself.
        QTest::newRow("no account set") << QStringList{sql} << QString() << 1 << "请先选择帐套";
        // 100000.0 prints as 100000 through cellText's plain notation, not in exponent form.
        QTest::newRow("numbers as held") << QStringList{"--account", "001", "select 100000.0 as a, 0.1 as b, 7 as c"}
                                         << QString() << 0 << "a\tb\tc\n100000\t0.1\t7\n";
    }
    void logsInBeforeStatements()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, passwordVariable);
        QFETCH(int, status);
        QFETCH(QString, output);
        QProcessEnvironment environment = m_server.environment();
        // LMSQL_PASSWORD is set only for rows that give one, on top of the server's environment.
        if (!passwordVariable.isEmpty())
            environment.insert(QStringLiteral("LMSQL_PASSWORD"), passwordVariable);
        const ToolRun result = lmsql(args, environment);
        QCOMPARE(result.status, status);
        // A successful run must match standard output exactly; a refusal only needs its message to
        // appear somewhere in standard error.
        if (status == 0)
            QCOMPARE(result.out, output);
        else
            QVERIFY2(result.err.contains(output), qPrintable(result.err));
    }

    // The last test: it sets the server's administrator password.
    void administratorPasswordForAccountSetOperations()
    {
        // A second LmServer process on the same root sets the password, read from standard input,
        // while the test server keeps running.
        const ToolRun set = run(ServerProcess::buildProgram(QStringLiteral("LmServer")),
                                {QStringLiteral("--root"), m_server.root(), QStringLiteral("--set-admin-password")},
                                m_server.environment(), "adm1\n");
        QCOMPARE(set.status, 0);

        // With no password given, lmsql takes the AdministratorPasswordRequired path: status 1 and
        // a hint that names the option.
        ToolRun result = lmsql({"--create", "009", "九"});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral("--admin-password")), qPrintable(result.err));
        result = lmsql({"--admin-password", "wrong", "--create", "009", "九"});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains(QStringLiteral("管理员密码错误")), qPrintable(result.err));
        // Neither refused attempt created account set 009.
        QVERIFY(!lmsql({"--accounts"}).out.contains(QStringLiteral("009")));

        QProcessEnvironment environment = m_server.environment();
        // The password is given through the environment variable instead of the option, so that
        // path is covered too.
        environment.insert(QStringLiteral("LMSQL_ADMIN_PASSWORD"), QStringLiteral("adm1"));
        QCOMPARE(lmsql({"--create", "009", "九"}, environment).status, 0);
        // Listing account sets succeeds here without any administrator password.
        QVERIFY(lmsql({"--accounts"}).out.contains(QStringLiteral("009\t九")));
    }

private:
    // Puts --port with the test server's port in front of the arguments, and uses the environment
    // given, with no standard input.
    ToolRun lmsql(const QStringList &args, const QProcessEnvironment &environment)
    {
        return run(ServerProcess::buildProgram(QStringLiteral("lmsql")),
                   QStringList{QStringLiteral("--port"), QString::number(m_server.port())} + args, environment);
    }
    ToolRun lmsql(const QStringList &args) { return lmsql(args, m_server.environment()); }

    // Started in initTestCase and kept for every case; the last test changes its administrator
    // password.
    ServerProcess m_server;
};

QTEST_GUILESS_MAIN(LmsqlLoginTest)
#include "tst_lmsql_login.moc"
