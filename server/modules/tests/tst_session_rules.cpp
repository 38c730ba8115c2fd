// What a session allows and refuses: its stages, login, the statement sandbox and time limit,
// fetches in packets with their cursors, and the checks of a change set.

#include "ModuleTestSupport.h"

#include "platform/core/Clock.h"
#include "server/modules/ColumnValueCheck.h"
#include "server/modules/StatementLog.h"

#include <QScopeGuard>

// Drives client sessions of a test install through every stage and checks which calls they may
// make, how login failures and the statement sandbox are handled, how packet fetches keep and
// close cursors, and how a change set's columns and values are checked. `initTestCase` creates
// account set r1 once in the main context. It also builds `m_quick` over the same root and
// databases, so r1 is visible there too, with no login delay and a 300 ms statement limit.
// `session()` hands out a session at a named stage. Tests share one database: rows written by one
// test (user 8, ZH rows 72 and 81, set r2) stay for the tests after it. The metatype declaration
// lets `ColumnInfo` be a data column in `valueChecks_data`.
Q_DECLARE_METATYPE(lm::ColumnInfo)

using namespace lm;
using namespace lm::remote;
using namespace lm::server;
using namespace lm::server::testing;

namespace {

// The exact refusal texts the tests compare: `kChooseFirst` when no account set is chosen yet,
// `kLoginFirst` when a set is chosen but nobody is logged in, and `kCursorClosed` when `fetchMore`
// names a cursor the session does not hold open.
const QString kChooseFirst = QStringLiteral("请先选择帐套");
const QString kLoginFirst = QStringLiteral("请先登录");
const QString kCursorClosed = QStringLiteral("查询游标已关闭，请重新打开数据集");

// An empty text leaves the provider's own query in force. A packet size of -1 asks for every row,
// as `fetchInPackets` shows: such a fetch returns all 25 rows and leaves no cursor open.
FetchRequest request(const QString &provider, const QString &text = {}, int packetSize = -1)
{
    FetchRequest r;
    r.provider = provider;
    r.commandText = text;
    r.packetSize = packetSize;
    return r;
}

// Every delta built here has `maxErrors` -1; `applyChecksValues` relies on both of its bad rows
// being reported in `refused` rather than the apply stopping at the first.
Delta delta(const QString &provider, const QStringList &columns, const QList<RowChange> &changes)
{
    Delta d;
    d.provider = provider;
    d.columns = columns;
    d.changes = changes;
    d.maxErrors = -1;
    return d;
}

// The fields run kind, old values, new values and a fourth member, which is left empty; an insert
// has no old values.
RowChange inserted(const Row &values)
{
    return {ChangeKind::Insert, {}, values, {}};
}

RowChange modified(const Row &oldValues, const Row &newValues)
{
    return {ChangeKind::Modify, oldValues, newValues, {}};
}

// The values of one column of rows, as text.
QStringList column(const RowSet &rows, const QString &name)
{
    QStringList values;
    for (const Row &row : rows.rows)
        values << row.value(rows.columnIndex(name)).toString();
    return values;
}

// The name is always COL, which `valueChecks` expects at the start of every problem message.
ColumnInfo typed(FieldType type, int size = 0)
{
    ColumnInfo info;
    info.name = QStringLiteral("COL");
    info.type = type;
    info.size = size;
    return info;
}

} // namespace

// QtTest runs the slots in the order declared, and later tests depend on earlier ones. For
// example, `longStatementsAreStopped` expects DQ to be empty, and it is only
// `cursorsSeeTheSessionsOwnCommits`, declared after it, that fills DQ.
class SessionRulesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void stages_data();
    void stages();
    void userListBeforeLogin();
    void connectActEndsTheLogin();
    void passwordGuessesAreLoggedAndEndTheSession();

    void passwordsNeverReachClients();
    void directoryIsNotWrittenByClients();
    void loginWithoutPasswordColumnIsRefused();
    void refusedStatementsAreLogged_data();
    void refusedStatementsAreLogged();
    void longStatementsAreStopped();

    void fetchInPackets();
    void cursorsSeeTheSessionsOwnCommits();
    void leastRecentlyUsedCursorCloses();
    void idleCursorCloses();

    void applyRefusesUnknownColumns();
    void applyChecksValues();
    void valueChecks_data();
    void valueChecks();

private:
    // Returns a fresh session for "connected" (any name other than the two below), one that has
    // chosen r1 for "chosen", and a session logged in to r1 for "logged in".
    std::unique_ptr<ClientSession> session(const QString &stage);

    // Holds the install directory, its account-set databases and the main server context that most
    // tests use.
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ServerContext> m_quick;   // the same root, no login delay, short statement limit
};

// r1 is created through a throwaway session of the main context before `m_quick` exists. Because
// `m_quick` shares the directory and database handles, it sees r1 too. A zero login delay lets the
// many failed logins run at once, and the short statement limit makes the endless queries time out
// fast.
void SessionRulesTest::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    m_install->context->newSession()->accountSets().createAccountSet({QStringLiteral("r1"), QStringLiteral("规则"), QString()});
    ServerLimits limits;
    limits.loginDelayStepMs = 0;
    limits.statementTimeoutMs = 300;
    m_quick = std::make_unique<ServerContext>(m_install->dir.path(), limits, m_install->books->databases());
}

std::unique_ptr<ClientSession> SessionRulesTest::session(const QString &stage)
{
    if (stage == QLatin1String("logged in"))
        return loggedInSession(*m_install->context, QStringLiteral("r1"));
    auto s = m_install->context->newSession();
    if (stage == QLatin1String("chosen"))
        connectAct(*s, QStringLiteral("r1"));
    return s;
}

// Each call gets three rows, one per stage; an empty refusal means the call must succeed. Example:
// "fetch" is refused with `kChooseFirst` when only connected, with `kLoginFirst` after choosing,
// and not at all once logged in. Listing account sets and the server date are open at every stage;
// the user list and login open once a set is chosen.
void SessionRulesTest::stages_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("refusal");
    const struct
    {
        const char *call;
        QString connected, chosen;
    } calls[] = {
        {"list account sets", {}, {}},
        {"server date", {}, {}},
        {"user list", kChooseFirst, {}},
        {"login", kChooseFirst, {}},
        {"fetch", kChooseFirst, kLoginFirst},
        {"user list by command text", kChooseFirst, kLoginFirst},
        {"fetch more", kChooseFirst, kLoginFirst},
        {"execute", kChooseFirst, kLoginFirst},
        {"apply", kChooseFirst, kLoginFirst},
        {"batch", kChooseFirst, kLoginFirst},
        {"set filter", kChooseFirst, kLoginFirst},
    };
    for (const auto &c : calls) {
        QTest::addRow("connected: %s", c.call) << "connected" << c.call << c.connected;
        QTest::addRow("chosen: %s", c.call) << "chosen" << c.call << c.chosen;
        QTest::addRow("logged in: %s", c.call) << "logged in" << c.call << QString();
    }
}

// Each row picks its lambda by the call name from the data table; `at()` throws for a name that is
// missing from the map.
void SessionRulesTest::stages()
{
    QFETCH(QString, stage);
    QFETCH(QString, call);
    QFETCH(QString, refusal);
    auto s = session(stage);
    DataService &data = s->data();
    const std::map<QString, std::function<void()>> calls = {
        {"list account sets", [&] { s->accountSets().listAccountSets(); }},
        {"server date", [&] { data.call(Module::Datas, QStringLiteral("GetServerDate"), {}); }},
        {"user list", [&] { data.fetch(request(QStringLiteral("pAppUser"))); }},
        {"login", [&] { data.login(QStringLiteral("nobody"), QString()); }},
        {"fetch", [&] { data.fetch(request(QStringLiteral("pDq"))); }},
        {"user list by command text", [&] { data.fetch(request(QStringLiteral("pAppUser"), QStringLiteral("select * from AppUser"))); }},
        // A cursor of another session is no cursor of this one.
        {"fetch more", [&] {
             try {
                 // Cursor 1 is not this session's, so once logged in the call ends in
                 // `kCursorClosed`, which the catch treats as success. At the earlier stages the
                 // stage refusal must come out instead, so the stage check has to run before the
                 // cursor lookup.
                 data.fetchMore(1, -1);
             } catch (const DataError &e) {
                 if (e.message() != kCursorClosed)
                     throw;
             }
         }},
        {"execute", [&] { execute(*s, QStringLiteral("update DQ set MC = MC where ID < 0")); }},
        {"apply", [&] { data.apply(delta(QStringLiteral("pDq"), {QStringLiteral("ID"), QStringLiteral("MC")}, {})); }},
        {"batch", [&] { data.batch({BatchStep{}}); }},
        {"set filter", [&] { data.call(Module::Datas, QStringLiteral("SetFilter"), {QStringLiteral("Dq"), QString()}); }},
    };
    // `errorOf` yields the refusal message, or an empty string when the call went through.
    QCOMPARE(errorOf(calls.at(call)), refusal);
}

void SessionRulesTest::userListBeforeLogin()
{
    auto s = session(QStringLiteral("chosen"));
    // A session that has chosen a set but not logged in gets the user list with only three columns
    // and only the SYS user. The cursor is 0 because all rows came in one packet.
    const FetchPacket users = s->data().fetch(request(QStringLiteral("pAppUser")));
    QStringList names;
    for (const ColumnInfo &c : users.rows.columns)
        names << c.name;
    QCOMPARE(names, (QStringList{QStringLiteral("uCode"), QStringLiteral("uName"), QStringLiteral("gName")}));
    QCOMPARE(column(users.rows, QStringLiteral("uCode")), QStringList{QStringLiteral("SYS")});
    QCOMPARE(users.cursor, 0);
}

void SessionRulesTest::connectActEndsTheLogin()
{
    auto s = session(QStringLiteral("logged in"));
    // A packet size of 1 on a two-row query leaves a row unread, so the cursor stays open.
    FetchRequest partial = request(QStringLiteral("pTmp"), QStringLiteral("select 1 union all select 2"), 1);
    const qint64 cursor = s->data().fetch(partial).cursor;
    QVERIFY(cursor != 0);
    // Choosing the set again on a logged-in session ends the login, and a new login does not bring
    // back cursors opened under the old one.
    QVERIFY(connectAct(*s, QStringLiteral("r1")));
    QCOMPARE(errorOf([&] { fetch(*s, QStringLiteral("pDq")); }), kLoginFirst);
    // SYS logs in with an empty password on this install.
    QCOMPARE(s->data().login(QStringLiteral("SYS"), QString()).outcome, LoginResult::LoggedIn);
    // The fetch of the login before is gone.
    QCOMPARE(errorOf([&] { s->data().fetchMore(cursor, -1); }), kCursorClosed);
}

void SessionRulesTest::passwordGuessesAreLoggedAndEndTheSession()
{
    // A new session on the quick context, so there is no delay between failures and the failure
    // count starts at zero.
    auto s = m_quick->newSession(QStringLiteral("192.0.2.7"));
    QVERIFY(connectAct(*s, QStringLiteral("r1")));
    // Runs one fewer than `MaxLoginFailures`, alternating odd i (SYS, wrong password) with even i
    // (unknown user), so both kinds count toward the limit. The log check expects the SYS
    // wrong-password entry as the newest, so the last i must be odd. The QFAIL texts and the
    // logged count of 9 assume a limit of ten.
    for (int i = 1; i < ServerLimits::MaxLoginFailures; ++i) {
        const LoginResult::Outcome expected = i % 2 ? LoginResult::WrongPassword : LoginResult::NoSuchUser;
        QCOMPARE(s->data().login(i % 2 ? QStringLiteral("SYS") : QStringLiteral("nobody"), QStringLiteral("guess")).outcome, expected);
    }
    QVERIFY(m_quick->log().text().startsWith(QStringLiteral("登录失败：帐套 r1，用户 SYS，密码错误，来自 192.0.2.7")));
    try {
        // The failure that reaches the limit is not answered as a login result; it throws
        // `SessionClosed`.
        s->data().login(QStringLiteral("SYS"), QStringLiteral("guess"));
        QFAIL("the tenth failure did not end the session");
    } catch (const SessionClosed &e) {
        QCOMPARE(e.message(), QStringLiteral("登录失败次数过多，连接已关闭"));
    }
    // A failure also ends a login made before it.
    auto other = loggedInSession(*m_quick, QStringLiteral("r1"));
    QCOMPARE(other->data().login(QStringLiteral("SYS"), QStringLiteral("x")).outcome, LoginResult::WrongPassword);
    QCOMPARE(errorOf([&] { fetch(*other, QStringLiteral("pDq")); }), kLoginFirst);

    // Wrong administrator passwords count alike.
    AdministratorPassword &administrator = m_quick->administratorPassword();
    administrator.set(QStringLiteral("管理员"));
    // Puts the administrator password back to empty when the test leaves, even on a failed
    // compare, so later tests see no administrator password.
    const auto clear = qScopeGuard([&] { administrator.set(QString()); });
    // A session from another source address; its count of wrong administrator passwords is its
    // own.
    auto guesser = m_quick->newSession(QStringLiteral("192.0.2.8"));
    for (int i = 1; i < ServerLimits::MaxLoginFailures; ++i)
        QCOMPARE(errorOf([&] { guesser->accountSets().authorizeAdministrator(QStringLiteral("guess")); }),
                 QStringLiteral("管理员密码错误"));
    QVERIFY(m_quick->log().text().startsWith(QStringLiteral("管理员密码错误，来自 192.0.2.8（本连接第 9 次）")));
    try {
        guesser->accountSets().authorizeAdministrator(QStringLiteral("guess"));
        QFAIL("the tenth wrong administrator password did not end the session");
    } catch (const SessionClosed &e) {
        QCOMPARE(e.message(), QStringLiteral("管理员密码错误次数过多，连接已关闭"));
    }
}

void SessionRulesTest::passwordsNeverReachClients()
{
    auto s = session(QStringLiteral("logged in"));
    execute(*s, QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (8, 'pw8', '丙', 'old', '组')"));
    // Three ways to read the column — star, by name, and through a subquery alias — must all come
    // back null.
    for (const QString &text : {QStringLiteral("select * from AppUser where ID = 8"),
                                QStringLiteral("select uPassword from AppUser where ID = 8"),
                                QStringLiteral("select (select uPassword from AppUser where ID = 8) as uPassword")}) {
        const RowSet rows = fetch(*s, QStringLiteral("pTmp"), text);
        QCOMPARE(rows.rows.size(), 1);
        QVERIFY2(value(rows, 0, QStringLiteral("uPassword")).isNull(), qPrintable(text));
    }
    // Filtering on the stored password finds no row either, so its value cannot be probed through
    // a `where` clause.
    QCOMPARE(fetch(*s, QStringLiteral("pTmp"), QStringLiteral("select ID from AppUser where uPassword = 'old'")).rows.size(), 0);

    // Changing a password through the user provider: written, and read back without it.
    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("uCode"), QStringLiteral("uName"),
                                 QStringLiteral("uPassword"), QStringLiteral("gName")};
    // Fetching through `pAppUser` with a command text gives the full column list that is needed to
    // build the change.
    const RowSet fetched = fetch(*s, QStringLiteral("pAppUser"), QStringLiteral("select * from AppUser where ID = 8"));
    const Row before = fetched.rows.first();
    Row after = before;
    after[fetched.columnIndex(QStringLiteral("uPassword"))] = QStringLiteral("new");
    // The new password is written: a fresh session logs in with it below. The written row sent
    // back still has the password as null, while other columns such as `uCode` keep their values.
    ApplyResult result = s->data().apply(delta(QStringLiteral("pAppUser"), columns, {modified(before, after)}));
    QVERIFY(result.refused.isEmpty());
    QVERIFY(result.written[0].value(result.columns.indexOf(QStringLiteral("uPassword"))).isNull());
    QCOMPARE(result.written[0].value(result.columns.indexOf(QStringLiteral("uCode"))).toString(), QStringLiteral("pw8"));
    auto user = m_install->context->newSession();
    connectAct(*user, QStringLiteral("r1"));
    QCOMPARE(user->data().login(QStringLiteral("pw8"), QStringLiteral("new")).outcome, LoginResult::LoggedIn);

    // A refused row shows what it conflicts with, without the password.
    Row stale = before;
    // `uName` in the old values no longer matches the stored row, so the change conflicts and is
    // refused. The refusal's current values show the stored name from the insert above, with the
    // password null.
    stale[fetched.columnIndex(QStringLiteral("uName"))] = QStringLiteral("已变");
    Row renamed = stale;
    renamed[fetched.columnIndex(QStringLiteral("uName"))] = QStringLiteral("丁");
    result = s->data().apply(delta(QStringLiteral("pAppUser"), columns, {modified(stale, renamed)}));
    QCOMPARE(result.refused.size(), 1);
    const Row &current = result.refused[0].currentValues;
    QCOMPARE(current.value(result.columns.indexOf(QStringLiteral("uName"))).toString(), QStringLiteral("丙"));
    QVERIFY(current.value(result.columns.indexOf(QStringLiteral("uPassword"))).isNull());
}

// The list of account sets changes only through the administrator's account-set operations:
// its provider reads, but a client's write through it is refused and nothing changes.
void SessionRulesTest::directoryIsNotWrittenByClients()
{
    auto s = session(QStringLiteral("logged in"));
    // Counts the rows the account-set provider returns.
    const auto listed = [&] { return fetch(*s, QStringLiteral("dspAccounts")).rows.size(); };
    const qsizetype before = listed();
    QVERIFY(before >= 2);
    // The fourth argument runs the statement through the `dspAccounts` provider; both this
    // statement and the delete through `apply` below must be refused with a message containing the
    // same marker text.
    QVERIFY(errorOf([&] { execute(*s, QStringLiteral("delete from Act_LMSys"), {}, QStringLiteral("dspAccounts")); })
                .contains(QStringLiteral("只读")));
    const RowSet rows = fetch(*s, QStringLiteral("dspAccounts"));
    QStringList columns;
    for (const ColumnInfo &column : rows.columns)
        columns << column.name;
    // A delete change needs only the old values, here the first listed account set.
    RowChange removal;
    removal.kind = ChangeKind::Delete;
    removal.oldValues = rows.rows.first();
    QVERIFY(errorOf([&] { s->data().apply(delta(QStringLiteral("dspAccounts"), columns, {removal})); })
                .contains(QStringLiteral("只读")));
    QCOMPARE(listed(), before);
}

// A set whose user table lacks the password column (a foreign file restored) refuses the
// login with a message; the server goes on serving.
void SessionRulesTest::loginWithoutPasswordColumnIsRefused()
{
    // Creates set r2, then drops its password column directly. The connection is opened in an
    // inner block so it is closed before any session logs in.
    m_install->context->newSession()->accountSets().createAccountSet({QStringLiteral("r2"), QStringLiteral("缺列"), QString()});
    {
        const std::unique_ptr<SqlConnection> db = m_install->context->databases().openAccountSet(QStringLiteral("r2"));
        // On PostgreSQL the drop uses `cascade` so that objects depending on the column go with
        // it.
        db->executeScript(lm::testing::booksOnPostgres() ? QStringLiteral("alter table AppUser drop column uPassword cascade")
                                                         : QStringLiteral("alter table AppUser drop column uPassword"));
    }
    auto s = m_install->context->newSession();
    QVERIFY(connectAct(*s, QStringLiteral("r2")));
    // The refusal message names the missing column.
    QVERIFY(errorOf([&] { s->data().login(QStringLiteral("SYS"), QString()); }).contains(QStringLiteral("uPassword")));
    // The main context still serves r1 after the refused login.
    QCOMPARE(session(QStringLiteral("logged in"))->data().login(QStringLiteral("SYS"), QString()).outcome,
             LoginResult::LoggedIn);
}

void SessionRulesTest::refusedStatementsAreLogged_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    // Each row pairs a statement with the word its refusal must contain, matched
    // case-insensitively.
    QTest::newRow("attach") << "attach database 'other.mdb' as other" << "ATTACH";
    QTest::newRow("vacuum into") << "vacuum into '/tmp/copy.mdb'" << "VACUUM";
    QTest::newRow("drop table") << "drop table DQ" << "DROP TABLE";
    QTest::newRow("begin") << "begin immediate" << "BEGIN";
    QTest::newRow("writable schema") << "pragma writable_schema = 1" << "PRAGMA";
}

void SessionRulesTest::refusedStatementsAreLogged()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    auto s = session(QStringLiteral("logged in"));
    // Each statement is tried both as an execute and as a fetch through `pTmp`. Both routes must
    // refuse it and put a "Not Execute: " entry with the statement text first in the log.
    for (const bool asFetch : {false, true}) {
        const QString error = errorOf([&] {
            if (asFetch)
                fetch(*s, QStringLiteral("pTmp"), text);
            else
                execute(*s, text);
        });
        QVERIFY2(error.startsWith(QStringLiteral("不允许")) && error.contains(refusal, Qt::CaseInsensitive), qPrintable(error));
        QVERIFY(m_install->context->log().text().startsWith(QStringLiteral("Not Execute: ") + text));
    }
    // A plain select still works afterwards, and DQ still exists although "drop table DQ" was
    // tried.
    QCOMPARE(fetch(*s, QStringLiteral("pTmp"), QStringLiteral("select count(*) from DQ")).rows.size(), 1);
}

void SessionRulesTest::longStatementsAreStopped()
{
    auto s = loggedInSession(*m_quick, QStringLiteral("r1"));
    // The recursion has no bound, so only the quick context's 300 ms limit can stop it.
    const QString endless = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) "
                                           "select count(*) from n");
    QVERIFY(errorOf([&] { fetch(*s, QStringLiteral("pTmp"), endless); }).startsWith(QStringLiteral("语句执行超时")));
    const QString endlessInsert = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) "
                                                 "insert into DQ (ID, MC) select i, 'x' from n");
    QVERIFY(errorOf([&] { execute(*s, endlessInsert); }).startsWith(QStringLiteral("语句执行超时")));
    // The timed-out insert leaves no rows behind; this needs DQ to be empty before the test.
    QCOMPARE(fetch(*s, QStringLiteral("pTmp"), QStringLiteral("select count(*) from DQ")).rows[0][0].toInt(), 0);
}

void SessionRulesTest::fetchInPackets()
{
    auto s = session(QStringLiteral("logged in"));
    const QString rows25 = QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 25) "
                                          "select i from n");
    // 25 rows in packets of 10 come back as 10, then 10, then the last 5. The cursor number stays
    // the same while rows remain and becomes 0 with the final packet, when the cursor is closed.
    FetchPacket packet = s->data().fetch(request(QStringLiteral("pTmp"), rows25, 10));
    QCOMPARE(packet.rows.rows.size(), 10);
    const qint64 cursor = packet.cursor;
    QVERIFY(cursor != 0);
    QStringList all = column(packet.rows, QStringLiteral("i"));
    packet = s->data().fetchMore(cursor, 10);
    QCOMPARE(packet.cursor, cursor);
    all += column(packet.rows, QStringLiteral("i"));
    packet = s->data().fetchMore(cursor, -1);
    QCOMPARE(packet.cursor, 0);
    all += column(packet.rows, QStringLiteral("i"));
    QCOMPARE(all.size(), 25);
    QCOMPARE(all.last(), QStringLiteral("25"));
    QCOMPARE(s->data().openCursors(), 0);
    QCOMPARE(errorOf([&] { s->data().fetchMore(cursor, -1); }), kCursorClosed);

    // Given up early: closed, and asking for more is the same error.
    const qint64 second = s->data().fetch(request(QStringLiteral("pTmp"), rows25, 1)).cursor;
    s->data().closeCursor(second);
    QCOMPARE(errorOf([&] { s->data().fetchMore(second, -1); }), kCursorClosed);
    // Asking for all at once leaves nothing open.
    QCOMPARE(s->data().fetch(request(QStringLiteral("pTmp"), rows25)).rows.rows.size(), 25);
    QCOMPARE(s->data().openCursors(), 0);
}

void SessionRulesTest::cursorsSeeTheSessionsOwnCommits()
{
    auto s = session(QStringLiteral("logged in"));
    // DQ is emptied and refilled with IDs 1 to 3, each through its own `execute`.
    execute(*s, QStringLiteral("delete from DQ"));
    for (int id = 1; id <= 3; ++id)
        execute(*s, QStringLiteral("insert into DQ (ID, MC) values (%1, 'd')").arg(id));
    // Reads 1 of the 3 rows and keeps the cursor open.
    const FetchPacket open = s->data().fetch(request(QStringLiteral("pDq"), {}, 1));
    QVERIFY(open.cursor != 0);
    execute(*s, QStringLiteral("insert into DQ (ID, MC) values (4, 'd')"));
    // A fetch after the commit sees it while the older cursor is still open...
    QCOMPARE(fetch(*s, QStringLiteral("pDq")).rows.size(), 4);
    // ...and the older cursor goes on with the rows of its own start.
    QCOMPARE(s->data().fetchMore(open.cursor, -1).rows.rows.size(), 2);
}

// Every cursor reads one of two rows, so each stays open until the session holds
// `MaxCursorsPerSession` of them.
void SessionRulesTest::leastRecentlyUsedCursorCloses()
{
    auto s = session(QStringLiteral("logged in"));
    const QString twoRows = QStringLiteral("select 1 as i union all select 2");
    QList<qint64> cursors;
    for (int i = 0; i < MaxCursorsPerSession; ++i)
        cursors << s->data().fetch(request(QStringLiteral("pTmp"), twoRows, 1)).cursor;
    // The first is used again, so the second is now the least recently used.
    QCOMPARE(s->data().fetchMore(cursors[0], 0).cursor, 0);
    cursors[0] = s->data().fetch(request(QStringLiteral("pTmp"), twoRows, 1)).cursor;
    QCOMPARE(s->data().openCursors(), MaxCursorsPerSession);
    // One cursor over the maximum: the count stays at the maximum because `cursors[1]` is closed.
    // `cursors[0]` and `extra` each still hold their second row.
    const qint64 extra = s->data().fetch(request(QStringLiteral("pTmp"), twoRows, 1)).cursor;
    QCOMPARE(s->data().openCursors(), MaxCursorsPerSession);
    QCOMPARE(errorOf([&] { s->data().fetchMore(cursors[1], -1); }), kCursorClosed);
    QCOMPARE(s->data().fetchMore(cursors[0], -1).rows.rows.size(), 1);
    QCOMPARE(s->data().fetchMore(extra, -1).rows.rows.size(), 1);
}

void SessionRulesTest::idleCursorCloses()
{
    auto s = session(QStringLiteral("logged in"));
    const QString twoRows = QStringLiteral("select 1 as i union all select 2");
    // The checks assume the session reads the time from this fixed clock. Both cursors are opened
    // at the starting time.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    const qint64 used = s->data().fetch(request(QStringLiteral("pTmp"), twoRows, 1)).cursor;
    const qint64 idle = s->data().fetch(request(QStringLiteral("pTmp"), twoRows, 1)).cursor;
    // Four minutes later `used` is touched with a packet size of 0 without error. `idle` is last
    // used at the start, so it is closed once `CursorIdleSeconds` have passed since then.
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 4)));
    QCOMPARE(errorOf([&] { s->data().fetchMore(used, 0); }), QString());
    clock.set(QDateTime(QDate(2024, 3, 5), QTime(9, 0)).addSecs(CursorIdleSeconds));
    QCOMPARE(errorOf([&] { s->data().fetchMore(idle, -1); }), kCursorClosed);
}

void SessionRulesTest::applyRefusesUnknownColumns()
{
    auto s = session(QStringLiteral("logged in"));
    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("MC"), QStringLiteral("aYHL"), QStringLiteral("NoSuch")};
    // One unknown column refuses the whole change set, and the message names the provider and the
    // column. `aYHL` is not named, so the provider already knows it.
    QCOMPARE(errorOf([&] { s->data().apply(delta(QStringLiteral("pZh"), columns, {inserted({71, QStringLiteral("甲"), QString(), 1})})); }),
             QStringLiteral("提供者 pZh 没有字段 NoSuch：修改未保存"));
    // The query's calculated column travels along and is not written; so do the columns of
    // a command text the client fetched through the provider.
    fetch(*s, QStringLiteral("pZh"), QStringLiteral("select ZH.*, '现金类' as aYHL, 1 as aExtra from ZH"));
    const QStringList known = {QStringLiteral("ID"), QStringLiteral("MC"), QStringLiteral("aYHL"), QStringLiteral("aExtra")};
    const ApplyResult result =
        s->data().apply(delta(QStringLiteral("pZh"), known, {inserted({72, QStringLiteral("乙"), QStringLiteral("x"), 5})}));
    QVERIFY(result.refused.isEmpty());
    QCOMPARE(fetch(*s, QStringLiteral("pTmp"), QStringLiteral("select MC from ZH where ID = 72")).rows[0][0].toString(),
             QStringLiteral("乙"));
}

void SessionRulesTest::applyChecksValues()
{
    auto s = session(QStringLiteral("logged in"));
    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("MC"), QStringLiteral("QCJE")};
    // Refusals are reported in row order: the text ID of the second row, then the text `QCJE` of
    // the third. The first row is still written, so exactly one row above ID 80 exists.
    const ApplyResult result = s->data().apply(delta(QStringLiteral("pZh"), columns,
                                                     {inserted({81, QStringLiteral("好"), 1.5}),
                                                      inserted({QStringLiteral("八十二"), QStringLiteral("坏"), 2.0}),
                                                      inserted({83, QStringLiteral("坏"), QStringLiteral("很多")})}));
    QCOMPARE(result.refused.size(), 2);
    QCOMPARE(result.refused[0].message, QStringLiteral("字段 ID 的值“八十二”不是整数"));
    QCOMPARE(result.refused[1].message, QStringLiteral("字段 QCJE 的值“很多”不是数值"));
    QCOMPARE(fetch(*s, QStringLiteral("pTmp"), QStringLiteral("select count(*) from ZH where ID > 80")).rows[0][0].toInt(), 1);
}

void SessionRulesTest::valueChecks_data()
{
    QTest::addColumn<ColumnInfo>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    const ColumnInfo integer = typed(FieldType::Integer);
    const ColumnInfo real = typed(FieldType::Float);
    const ColumnInfo boolean = typed(FieldType::Boolean);
    const ColumnInfo date = typed(FieldType::Date);
    const ColumnInfo dateTime = typed(FieldType::DateTime);
    const ColumnInfo text = typed(FieldType::String, 4);
    const ColumnInfo memo = typed(FieldType::Memo);
    // A null value passes.
    QTest::newRow("null anywhere") << integer << QVariant() << true;
    QTest::newRow("integer") << integer << QVariant(qint64(12)) << true;
    // Integer text passes, but an empty string does not.
    QTest::newRow("integer as text") << integer << QVariant(QStringLiteral("12")) << true;
    QTest::newRow("whole double in integer") << integer << QVariant(3.0) << true;
    QTest::newRow("fraction in integer") << integer << QVariant(3.5) << false;
    QTest::newRow("text in integer") << integer << QVariant(QStringLiteral("abc")) << false;
    QTest::newRow("blank in integer") << integer << QVariant(QString()) << false;
    QTest::newRow("double") << real << QVariant(2.25) << true;
    QTest::newRow("integer in float") << real << QVariant(qint64(2)) << true;
    QTest::newRow("number text in float") << real << QVariant(QStringLiteral("2.5")) << true;
    QTest::newRow("text in float") << real << QVariant(QStringLiteral("二")) << false;
    QTest::newRow("bool") << boolean << QVariant(true) << true;
    // A boolean takes true, false or -1, but not 2.
    QTest::newRow("boolean -1") << boolean << QVariant(qint64(-1)) << true;
    QTest::newRow("boolean 2") << boolean << QVariant(qint64(2)) << false;
    QTest::newRow("text in boolean") << boolean << QVariant(QStringLiteral("yes")) << false;
    // Dates must be valid days in year-month-day form; another layout or a bare number fails. A
    // date-time also takes a date alone.
    QTest::newRow("date") << date << QVariant(QStringLiteral("2024-02-29")) << true;
    QTest::newRow("no such day") << date << QVariant(QStringLiteral("2023-02-29")) << false;
    QTest::newRow("date in another form") << date << QVariant(QStringLiteral("29/02/2024")) << false;
    QTest::newRow("number in date") << date << QVariant(qint64(20240229)) << false;
    QTest::newRow("date-time") << dateTime << QVariant(QStringLiteral("2024-02-29 13:05:00")) << true;
    QTest::newRow("date in date-time") << dateTime << QVariant(QStringLiteral("2024-02-29")) << true;
    QTest::newRow("bad time") << dateTime << QVariant(QStringLiteral("2024-02-29 25:00")) << false;
    // The width of 4 counts characters: five Chinese characters fail, four pass.
    QTest::newRow("text within width") << text << QVariant(QStringLiteral("四个汉字")) << true;
    QTest::newRow("text over width") << text << QVariant(QStringLiteral("五个汉字啊")) << false;
    // Two characters outside the BMP: six UTF-16 units, four characters.
    QTest::newRow("rare characters within width") << text << QVariant(QStringLiteral("𠀀𠀁汉字")) << true;
    QTest::newRow("number in text") << text << QVariant(qint64(1234)) << true;
    // A memo has no size, so 5000 characters pass.
    QTest::newRow("long memo") << memo << QVariant(QString(5000, QLatin1Char('x'))) << true;
}

// Checks `columnValueProblem` alone, without a session: an empty problem means accepted, and every
// refusal starts with a prefix that names the column COL.
void SessionRulesTest::valueChecks()
{
    QFETCH(ColumnInfo, column);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    const QString problem = columnValueProblem(column, value);
    QCOMPARE(problem.isEmpty(), accepted);
    if (!accepted)
        QVERIFY2(problem.startsWith(QStringLiteral("字段 COL 的值")), qPrintable(problem));
}

// Runs the tests without a GUI application. The moc include is needed because the `Q_OBJECT` class
// is declared in this source file.
QTEST_GUILESS_MAIN(SessionRulesTest)
#include "tst_session_rules.moc"
