// The hostile cases of docs/security.md against a real LmServer: what a connection may do
// before login, passwords, the statement sandbox and time limit, batches, change sets,
// account-set codes and repeated failed logins.

#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteClient.h"
#include "platform/testing/ErrorText.h"
#include "server/app/testing/ServerProcess.h"
#include "server/app/tests/E2eClient.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <future>

using namespace lm;
using namespace lm::remote;
using namespace lm::testing;

namespace {

// Reads the first cell of the first row of a pTmp query as a number. QList::value gives a default
// value when out of range, so an empty result reads as 0 instead of failing.
qint64 countOf(RemoteClient &client, const QString &sql)
{
    return fetchAll(client, fetchOf(QStringLiteral("pTmp"), sql)).rows.value(0).value(0).toLongLong();
}

} // namespace

class LmServerSecurityTest : public QObject
{
    Q_OBJECT

private:
    // One server serves every test function in this class: it is started in initTestCase and
    // stopped in cleanupTestCase. Rows, users and failed logins left by one function are still
    // there for the functions declared after it, because QtTest runs slots in declaration order.
    std::unique_ptr<ServerProcess> m_server;
    quint16 port() const { return m_server->port(); }

private slots:
    void initTestCase()
    {
        // The timeout given here is what ends the recursive query in
        // longQueryStopsWhileOthersAreServed with the statement-timeout error, while the test is
        // still waiting on it.
        m_server = std::make_unique<ServerProcess>();
        // A short statement limit, so that the endless query below stops soon.
        QVERIFY2(m_server->start({}, {QStringLiteral("--statement-timeout"), QStringLiteral("2")}),
                 qPrintable(m_server->errorString()));
    }
    void cleanupTestCase()
    {
        QVERIFY(m_server->stop());
    }

    // The order of steps matters. Before an account set is chosen, requests get the "choose an
    // account set first" message. Once connectAct for 001 returns 0, the same requests get "log in
    // first" instead, whether they read through a provider, carry their own SQL or write.
    void nothingBeforeLogin()
    {
        const auto client = connectedClient(port());
        QCOMPARE(errorOf([&] { client->fetch(fetchOf(QStringLiteral("pZh"))); }), QStringLiteral("请先选择帐套"));
        QCOMPARE(connectAct(*client, QStringLiteral("001")).toInt(), 0);
        QCOMPARE(errorOf([&] { client->fetch(fetchOf(QStringLiteral("pZh"))); }), QStringLiteral("请先登录"));
        QCOMPARE(errorOf([&] { client->fetch(fetchOf(QStringLiteral("pAppUser"), QStringLiteral("select * from AppUser"))); }),
                 QStringLiteral("请先登录"));
        QCOMPARE(errorOf([&] { client->execute(executeOf(QStringLiteral("delete from ZH"))); }), QStringLiteral("请先登录"));
        // The user list, and nothing of it but who may log in.
        const RowSet users = fetchAll(*client, fetchOf(QStringLiteral("pAppUser")));
        QCOMPARE(users.columns.size(), 3);
        QCOMPARE(users.columnIndex(QStringLiteral("uPassword")), -1);
        QCOMPARE(users.rows.value(0).value(users.columnIndex(QStringLiteral("uCode"))).toString(), QStringLiteral("SYS"));
    }

    void passwordsAreCheckedAndNeverSent()
    {
        const auto admin = loggedInClient(port());
        // User 50 is written through the administrator's session. On the shared server this row
        // stays for the rest of the class.
        admin->execute(executeOf(QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) "
                                                "values (50, 'clerk', '出纳', 'secret', '出纳组')")));
        const auto client = connectedClient(port());
        connectAct(*client, QStringLiteral("001"));
        // An empty password for an existing user gives WrongPassword, and an unknown user gives
        // NoSuchUser. Neither outcome logs the connection in, as the fetch after them shows.
        QCOMPARE(client->login(QStringLiteral("clerk"), QString()).outcome, LoginResult::WrongPassword);
        QCOMPARE(client->login(QStringLiteral("nobody"), QStringLiteral("secret")).outcome, LoginResult::NoSuchUser);
        QCOMPARE(errorOf([&] { client->fetch(fetchOf(QStringLiteral("pZh"))); }), QStringLiteral("请先登录"));
        // Login names match without regard to case: "CLERK" logs in as the row inserted as
        // "clerk". The user row sent back with the login has no password column.
        const LoginResult ok = client->login(QStringLiteral("CLERK"), QStringLiteral("secret"));
        QCOMPARE(ok.outcome, LoginResult::LoggedIn);
        QCOMPARE(ok.user.columnIndex(QStringLiteral("uPassword")), -1);

        // Whether uPassword is asked for through * or by name, pTmp returns it as null. The count
        // filtered on the plain text finds no row either, so the stored value cannot be probed
        // through a WHERE clause.
        for (const QString &text : {QStringLiteral("select * from AppUser where ID = 50"),
                                    QStringLiteral("select uCode, uPassword from AppUser where ID = 50")}) {
            const RowSet rows = fetchAll(*client, fetchOf(QStringLiteral("pTmp"), text));
            QCOMPARE(rows.rows.size(), 1);
            QVERIFY2(rows.rows[0][rows.columnIndex(QStringLiteral("uPassword"))].isNull(), qPrintable(text));
        }
        QCOMPARE(countOf(*client, QStringLiteral("select count(*) from AppUser where uPassword = 'secret'")), 0);

        // Changing one's password through the user provider: written, read back without it.
        const RowSet mine = fetchAll(*client, fetchOf(QStringLiteral("pAppUser"), QStringLiteral("select * from AppUser where ID = 50")));
        // Builds a one-change Modify set: the old row as read, a new row differing only in
        // uPassword, and a flag list that marks that one column as changed.
        Row changed = mine.rows.first();
        changed[mine.columnIndex(QStringLiteral("uPassword"))] = QStringLiteral("newpw");
        Delta delta;
        delta.provider = QStringLiteral("pAppUser");
        for (const ColumnInfo &column : mine.columns)
            delta.columns << column.name;
        QList<bool> flags(mine.columns.size(), false);
        flags[mine.columnIndex(QStringLiteral("uPassword"))] = true;
        delta.changes.append({ChangeKind::Modify, mine.rows.first(), changed, flags});
        // With maxErrors at 0, no failed change is tolerated, so committed being true means the
        // single change went through.
        delta.maxErrors = 0;
        const ApplyResult applied = client->apply(delta);
        QVERIFY(applied.committed);
        // The written row returned by apply still carries a null password, even though the
        // password was just set.
        QVERIFY(applied.written.first().value(applied.columns.indexOf(QStringLiteral("uPassword"))).isNull());
        // The old password is now refused and the new one accepted, which proves the change
        // reached the stored password.
        QVERIFY_THROWS_EXCEPTION(DataError, loggedInClient(port(), QStringLiteral("001"), QStringLiteral("clerk"), QStringLiteral("secret")));
        QVERIFY(loggedInClient(port(), QStringLiteral("001"), QStringLiteral("clerk"), QStringLiteral("newpw")));
        // QTRY_VERIFY polls because the server's output arrives asynchronously. The log line names
        // the account set, the user, the reason and the address, and not the password tried.
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("登录失败：帐套 001，用户 clerk，密码错误，来自 127.0.0.1")));
    }

    void sandboxRefuses_data()
    {
        QTest::addColumn<QString>("text");
        // %1 becomes the server's root folder, so attach and vacuum into would reach real paths
        // inside the test's own folder if they ran.
        QTest::newRow("attach") << "attach database '%1/Server/data/LmSys.mdb' as directory";
        QTest::newRow("vacuum into") << "vacuum into '%1/copy.mdb'";
        QTest::newRow("drop table") << "drop table ZH";
        QTest::newRow("begin") << "begin immediate";
        QTest::newRow("writable schema") << "pragma writable_schema = 1";
    }
    void sandboxRefuses()
    {
        QFETCH(QString, text);
        text = text.arg(m_server->root());
        const auto client = loggedInClient(port());
        // Each statement must be refused both as an execute and as a pTmp fetch, and the server
        // logs it as "Not Execute: " followed by the exact text.
        const QString error = errorOf([&] { client->execute(executeOf(text)); });
        QVERIFY2(error.startsWith(QStringLiteral("不允许")), qPrintable(error));
        QVERIFY2(errorOf([&] { client->fetch(fetchOf(QStringLiteral("pTmp"), text)); }).startsWith(QStringLiteral("不允许")),
                 qPrintable(text));
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("Not Execute: ") + text));
        // Nothing of it happened: the table is there, no file was written, the session still writes.
        QCOMPARE(countOf(*client, QStringLiteral("select count(*) from ZH")), 0);
        QVERIFY(!QFileInfo::exists(m_server->root() + QStringLiteral("/copy.mdb")));
        QCOMPARE(client->execute(executeOf(QStringLiteral("update ZH set MC = MC"))), 0);
    }

    void longQueryStopsWhileOthersAreServed()
    {
        // The promise only signals that the worker's login has finished. The 200 ms wait after it
        // gives the endless query time to reach the server before the second client asks for
        // anything.
        std::promise<void> started;
        std::future<QString> endless = std::async(std::launch::async, [this, &started] {
            const auto client = loggedInClient(port());
            started.set_value();
            return errorOf([&] {
                // The recursive CTE has no stop condition, so only the server's statement time
                // limit can end it. Its error text is what the future returns.
                fetchAll(*client, fetchOf(QStringLiteral("pTmp"),
                                          QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) "
                                                         "select count(*) from n")));
            });
        });
        started.get_future().wait();
        QTest::qWait(200);   // the endless query is on its way
        const auto other = loggedInClient(port());
        // A second session must be answered while the endless query still runs.
        QVERIFY(fetchAll(*other, fetchOf(QStringLiteral("pZh"))).columnIndex(QStringLiteral("MC")) >= 0);
        // wait_for with zero seconds only peeks. Still not ready here means the other client was
        // served before the endless query was stopped.
        QVERIFY(endless.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
        // get() blocks until the server's timeout error comes back.
        QVERIFY2(endless.get().startsWith(QStringLiteral("语句执行超时")), "the endless query was not stopped");
    }

    void batchWithCommitWritesNothing()
    {
        const auto client = loggedInClient(port());
        BatchStep insert;
        insert.kind = BatchStep::Execute;
        insert.execute = executeOf(QStringLiteral("insert into DQ (ID, MC) values (901, '半途')"));
        // The copies keep kind Execute, and only the statement differs.
        BatchStep commit = insert;
        commit.execute = executeOf(QStringLiteral("commit"));
        BatchStep after = insert;
        after.execute = executeOf(QStringLiteral("insert into DQ (ID, MC) values (902, '之后')"));
        // The commit in the middle is refused as a statement that is not allowed, and the whole
        // batch is rolled back. Neither row 901 before it nor row 902 after it remains.
        const BatchResult result = client->batch({insert, commit, after});
        QVERIFY(!result.committed);
        QVERIFY2(result.error.startsWith(QStringLiteral("不允许执行的语句")), qPrintable(result.error));
        QCOMPARE(countOf(*client, QStringLiteral("select count(*) from DQ where ID > 900")), 0);
    }

    void unknownApplyColumnIsRefused()
    {
        const auto client = loggedInClient(port());
        Delta delta;
        delta.provider = QStringLiteral("pZh");
        delta.columns = {QStringLiteral("ID"), QStringLiteral("MC"), QStringLiteral("Extra")};
        // An Insert change has no old row and no flags. Its new row holds one value per listed
        // column, including one for the unknown column Extra.
        delta.changes.append({ChangeKind::Insert, {}, Row{911, QStringLiteral("新帐户"), QStringLiteral("丢失的值")}, {}});
        delta.maxErrors = -1;
        // Even with maxErrors at -1, the unknown column fails the whole request with a message
        // naming the provider and the column, and row 911 is not written.
        QCOMPARE(errorOf([&] { client->apply(delta); }), QStringLiteral("提供者 pZh 没有字段 Extra：修改未保存"));
        QCOMPARE(countOf(*client, QStringLiteral("select count(*) from ZH where ID = 911")), 0);
    }

    void deleteInAnotherCaseRemovesTheFolder()
    {
        const auto client = connectedClient(port());
        // The code is created in capitals and deleted in lower case below. Deleting must match it
        // without regard to case.
        client->createAccountSet({QStringLiteral("BIG"), QStringLiteral("大写"), QString()});
        // SQLite account sets are folders of the data folder.
        const bool folders = !booksOnPostgres();
        const QDir data(m_server->root() + QStringLiteral("/Server/data"));
        if (folders)
            QVERIFY(data.exists(QStringLiteral("BIG")));
        client->deleteAccountSet(QStringLiteral("big"));
        if (folders)
            QCOMPARE(data.entryList({QStringLiteral("*ig*")}, QDir::AllEntries | QDir::Hidden), QStringList());
        for (const AccountSetInfo &set : client->listAccountSets())
            QVERIFY(set.code.compare(QStringLiteral("big"), Qt::CaseInsensitive) != 0);
    }

    void tenFailedLoginsCloseTheConnection()
    {
        const auto client = connectedClient(port());
        connectAct(*client, QStringLiteral("001"));
        // The first nine wrong passwords are each answered with WrongPassword, and the connection
        // stays open.
        for (int i = 1; i < 10; ++i)
            QCOMPARE(client->login(QStringLiteral("SYS"), QStringLiteral("guess%1").arg(i)).outcome, LoginResult::WrongPassword);
        // The tenth throws with the "too many failed logins, connection closed" message. After it,
        // this client's next request fails with ConnectionError.
        QCOMPARE(errorOf([&] { client->login(QStringLiteral("SYS"), QStringLiteral("guess10")); }),
                 QStringLiteral("登录失败次数过多，连接已关闭"));
        QVERIFY_THROWS_EXCEPTION(ConnectionError, client->listAccountSets());
        // Others are served as before.
        QCOMPARE(connectedClient(port())->listAccountSets().size(), 1);
    }
};

QTEST_GUILESS_MAIN(LmServerSecurityTest)
#include "tst_lmserver_security.moc"
