// lmreport against a real LmServer holding the report fixture: the rows of each report as
// the windows show them, and the user's mistakes told in Chinese.
#include "ReportFixture.h"

#include "platform/remote/RemoteClient.h"
#include "server/app/testing/ServerProcess.h"

#include <QProcess>
#include <QTest>

using lm::testing::ServerProcess;

// Runs the built lmreport program as a child process against one LmServer, and checks each
// report's exact output and each refusal's exit status and message.
class LmreportTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void prints_data();
    void prints();
    void refuses_data();
    void refuses();
    void helpListsReports();

private:
    // What one lmreport run left behind: its exit code, or -1 when the process did not exit
    // normally, plus everything it wrote to standard output and standard error, read as UTF-8.
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    Run lmreport(const QStringList &args);

    // Started once in initTestCase and shared by every case, so each case sees the fixture rows
    // and the clerk added there.
    ServerProcess m_server;
};

void LmreportTest::initTestCase()
{
    // The order matters: start the server, open account set 001 with ConnectAct, log in as SYS
    // with an empty password, and only then run the fixture statements through pTmp, the same
    // order lmsql's logIn follows.
    QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
    lm::remote::RemoteClient client;
    client.connectToServer(QStringLiteral("127.0.0.1"), m_server.port());
    client.call(lm::remote::Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    QCOMPARE(client.login(QStringLiteral("SYS"), QString()).outcome, lm::remote::LoginResult::LoggedIn);
    // The results of the fixture statements are not checked here; the prints cases catch a bad
    // fixture through the rows they compare.
    for (const QString &statement : report_fixture::statements()) {
        lm::remote::ExecuteRequest request;
        request.provider = QStringLiteral("pTmp");
        request.commandText = statement;
        client.execute(request);
    }
    // A clerk with a password, for the login cases.
    lm::remote::ExecuteRequest clerk;
    clerk.provider = QStringLiteral("pTmp");
    // The code KJ and the password k1 are what the clerk row of prints and the wrong-password row
    // of refuses pass on the command line.
    clerk.commandText = QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) "
                                       "values (2, 'KJ', '会计', 'k1', '系统管理员')");
    client.execute(clerk);
}

// Every run gets --port with this server's port in front of the case's own arguments, so the cases
// never need to name the server.
LmreportTest::Run LmreportTest::lmreport(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment environment = m_server.environment();
    // Removes any LMSQL_PASSWORD inherited from the server's environment, so the only password
    // lmreport receives is one given with --password; the wrong-password case depends on KJ
    // arriving with none.
    environment.remove(QStringLiteral("LMSQL_PASSWORD"));
    process.setProcessEnvironment(environment);
    process.start(ServerProcess::buildProgram(QStringLiteral("lmreport")),
                  QStringList{QStringLiteral("--port"), QString::number(m_server.port())} + args);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Each row holds the arguments and the complete standard output expected, so every tab, every
// two-decimal amount and the final newline all count.
void LmreportTest::prints_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("expected");
    // Account set 001 for March 2024, shared by every row below.
    const QStringList march{"--account", "001", "--from", "2024-03-01", "--to", "2024-03-31"};
    // One line per money account, where closing = opening + income − expense: for 现金, 800.00 +
    // 550.00 − 150.00 = 1200.00, and for 工商银行, 4930.00 − 600.00 = 4330.00.
    QTest::newRow("现金银行总帐") << QStringList{"cash-ledger"} + march
                            << "帐户名称\t银行帐号\t期初余额\t收入\t支出\t期末余额\n"
                               "现金\t\t800.00\t550.00\t150.00\t1200.00\n"
                               "工商银行\t6222020200001234567\t4930.00\t0.00\t600.00\t4330.00\n"
                               "建设银行\t6227\t300.00\t0.00\t0.00\t300.00\n"
                               "旧帐户\t\t70.00\t0.00\t0.00\t70.00\n";
    // Running balance from 现金's opening 800.00: 800 − 150 = 650, +80 = 730, +500 = 1230, then the
    // −30.00 refund gives 1200. This ends at the ledger's closing balance, and the income column
    // sums to its 550.00.
    QTest::newRow("现金银行明细帐 of one account, by name")
        << QStringList{"account-detail", "--money-account", "现金"} + march
        << "开单日期\t业务类型\t单号\t收入金额\t支出金额\t余额\n"
           "2024-03-05\t费用开支\tKZ202403001\t0.00\t150.00\t650.00\n"
           "2024-03-05\t其它收入\tSR202403001\t80.00\t0.00\t730.00\n"
           "2024-03-08\t帐户转入\t\t500.00\t0.00\t1230.00\n"
           "2024-03-12\t销售退货\tXT202403001\t-30.00\t0.00\t1200.00\n";
    // Account number 2 selects 工商银行: 4930 − 500 = 4430, then −100 = 4330. The two expenses sum to
    // the ledger's 600.00, and a clerk logged in with a password sees the same rows.
    QTest::newRow("现金银行明细帐 of one account, by number, as a clerk")
        << QStringList{"account-detail", "--money-account", "2", "--user", "KJ", "--password", "k1"} + march
        << "开单日期\t业务类型\t单号\t收入金额\t支出金额\t余额\n"
           "2024-03-08\t帐户转出\t\t0.00\t500.00\t4430.00\n"
           "2024-03-12\t采购收货\tCS202403001\t0.00\t100.00\t4330.00\n";
    // One row per income or expense category used in the period: 100.00 + 50.00 matches 现金's
    // 150.00 of expenses, and 80.00 matches the other-income line.
    QTest::newRow("费用开支及其它收入汇总表") << QStringList{"income-expense-summary"} + march
                                      << "编号\t收入支出类别名称\t收入金额\t支出金额\n"
                                         "001\t办公费\t0.00\t100.00\n"
                                         "002\t差旅费\t0.00\t50.00\n"
                                         "101\t利息收入\t80.00\t0.00\n";
    // --category accepts a category code (002 is 差旅费). This report repeats the category name on
    // each line, which category-detail below does not.
    QTest::newRow("费用开支及其它收入明细表 of a category, by code")
        << QStringList{"income-expense-lines", "--category", "002"} + march
        << "记帐日期\t业务类型\t单号\t收入支出类别名称\t收入金额\t支出金额\n"
           "2024-03-05\t费用开支\tKZ202403001\t差旅费\t0.00\t50.00\n";
    QTest::newRow("费用开支及其它收入明细表 detail, by name")
        << QStringList{"category-detail", "--category", "利息收入"} + march
        << "记帐日期\t业务类型\t单号\t收入金额\t支出金额\n"
           "2024-03-05\t其它收入\tSR202403001\t80.00\t0.00\n";
}

// The order of checks puts an unexpected error message in the failure report before a mismatched
// status or body.
void LmreportTest::prints()
{
    QFETCH(QStringList, args);
    QFETCH(QString, expected);
    const Run result = lmreport(args);
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, expected);
}

// Usage mistakes expect status 2 and a refused login expects status 1, the same split lmsql makes
// between UsageError and DataError.
void LmreportTest::refuses_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // A report name must match in full: cash is refused even though --help lists cash-journal.
    QTest::newRow("unknown report") << QStringList{"--account", "001", "cash"} << 2 << "没有这个报表：cash";
    QTest::newRow("no report") << QStringList{"--account", "001"} << 2 << "请给出一个报表名";
    QTest::newRow("account detail without account") << QStringList{"--account", "001", "account-detail"} << 2
                                                    << "报表 account-detail 须给出 --money-account";
    // --category belongs only to the category reports; the ledger refuses it instead of ignoring
    // it.
    QTest::newRow("category on the ledger") << QStringList{"--account", "001", "cash-ledger", "--category", "001"} << 2
                                            << "不接受 --category";
    // Month 13 fails the date check.
    QTest::newRow("bad date") << QStringList{"--account", "001", "cash-ledger", "--from", "2024-13-01"} << 2
                              << "--from 的日期不对：2024-13-01";
    QTest::newRow("period backwards")
        << QStringList{"--account", "001", "cash-ledger", "--from", "2024-03-31", "--to", "2024-03-01"} << 2
        << "起始日期 2024-03-31 晚于截止日期 2024-03-01";
    QTest::newRow("no such account") << QStringList{"--account", "001", "account-detail", "--money-account", "保险柜"}
                                     << 2 << "没有这个帐户：保险柜";
    QTest::newRow("no such category") << QStringList{"--account", "001", "category-detail", "--category", "999"} << 2
                                      << "没有这个收支类别：999";
    // KJ has a password but none is given, and lmreport runs without LMSQL_PASSWORD, so the server
    // refuses the login.
    QTest::newRow("wrong password") << QStringList{"--account", "001", "--user", "KJ", "cash-ledger"} << 1
                                    << "登录被拒绝：用户 KJ 的密码错误";
    // Without --account the run is refused even though the report name is valid.
    QTest::newRow("no account set given") << QStringList{"cash-ledger"} << 2 << "请用 --account 给出帐套代码";
}

// The message must follow a leading "lmreport: " but may carry more text around it, and nothing
// may reach standard output, not even a header line.
void LmreportTest::refuses()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Run result = lmreport(args);
    QCOMPARE(result.status, status);
    QVERIFY2(result.err.startsWith(QStringLiteral("lmreport: ")) && result.err.contains(message), qPrintable(result.err));
    QCOMPARE(result.out, QString());
}

// --help writes to standard output and exits 0. The check covers both command names and Chinese
// titles, including cash-journal, which no prints row runs.
void LmreportTest::helpListsReports()
{
    const Run result = lmreport({QStringLiteral("--help")});
    QCOMPARE(result.status, 0);
    for (const char *line : {"cash-ledger", "现金银行总帐", "cash-journal", "account-detail", "income-expense-summary",
                             "income-expense-lines", "category-detail", "费用开支及其它收入明细表"})
        QVERIFY2(result.out.contains(QString::fromUtf8(line)), line);
}

QTEST_GUILESS_MAIN(LmreportTest)
#include "tst_lmreport.moc"
