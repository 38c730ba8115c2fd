// A client's statements run in a sandbox: what would reach past the client's rows (files,
// schema, the server's transaction, settings, passwords) is refused or hidden, and each run
// has a time limit. The server's own statements on the same connection are not affected.
#include "TemporaryDatabase.h"

#include "platform/testing/ErrorText.h"
#include "server/engine/RowSetBuilder.h"
#include "server/engine/SqlEngine.h"

#include <QFile>
#include <QTest>
#include <QThread>

#include <optional>

using namespace lm;
using namespace lm::testing;

namespace {

// The schema every test starts from, loaded in one transaction. ZH has one row 'A1' and a unique
// BH, and AppUser has one row whose uPassword has a NOCASE collation and a check of at most 8
// characters. The tests count on one row in each: the client's update and delete of ZH change 1
// row, and the server counts 1 password match.
const char *const kSchema = R"(
BEGIN;
CREATE TABLE ZH (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BH VARCHAR(4) NOT NULL,
  MC VARCHAR(6),
  UNIQUE (BH)
);
INSERT INTO ZH (BH, MC) VALUES ('A1', '现金');
CREATE TABLE AppUser (
  uCode VARCHAR(10) PRIMARY KEY,
  uName VARCHAR(20),
  uPassword VARCHAR(8) COLLATE NOCASE CHECK (length(uPassword) <= 8)
);
INSERT INTO AppUser VALUES ('01', '系统管理员', 'secret');
COMMIT;
)";

// Never ends by itself: only the time limit stops it.
const QString kEndless = QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) ");

// Counts the rows handed over and keeps none of them.
class RowCounter : public RowReceiver
{
public:
    // Counts each row as it starts and drops its cells; two reads of up to 10 rows give the 20
    // that timeLimitCountsPerCursorRead expects.
    void beginRow(int) override { ++rows; }
    void null() override {}
    void integer(qint64) override {}
    void real(double) override {}
    void text(QByteArrayView) override {}
    void blob(QByteArrayView) override {}

    qint64 rows = 0;
};

// Turns a row set into one string per row, cells joined by '/'. A null cell is written as NULL so
// it differs from an empty text: the seeded AppUser row read by a client becomes "01/系统管理员/NULL".
QStringList values(const RowSet &rows)
{
    QStringList result;
    for (const Row &row : rows.rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        result << cells.join(QLatin1Char('/'));
    }
    return result;
}

// Everything a refused statement could have changed, as the server sees it.
QStringList stateOf(SqlConnection &db, const QString &copy)
{
    QStringList state;
    state << values(db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY name")));
    state << values(db.query(QStringLiteral("SELECT type, name, sql FROM sqlite_temp_master ORDER BY name")));
    // Shows an ATTACH or DETACH that got through.
    state << values(db.query(QStringLiteral("SELECT name FROM pragma_database_list ORDER BY seq")));
    for (const char *pragma : {"journal_mode", "user_version", "writable_schema"})
        state << values(db.query(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma))));
    state << values(db.query(QStringLiteral("SELECT * FROM ZH ORDER BY ID")));
    state << values(db.query(QStringLiteral("SELECT * FROM AppUser ORDER BY uCode")));
    // Shows a BEGIN, COMMIT, ROLLBACK or SAVEPOINT that got through.
    state << (db.inTransaction() ? QStringLiteral("in transaction") : QStringLiteral("no transaction"));
    // Shows whether VACUUM INTO wrote its copy.
    state << (QFile::exists(copy) ? QStringLiteral("copy made") : QStringLiteral("no copy"));
    return state;
}

} // namespace

// init builds a fresh database for each test function and each data row, and cleanup drops it.
// m_other lives as long as the test object, as the file the ATTACH statements point at.
class SqliteSandboxTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedForClients_data();
    void refusedForClients();
    void allowedForClients_data();
    void allowedForClients();
    void passwordsStayOnServer_data();
    void passwordsStayOnServer();
    void clientsWritePasswords();
    void clientCursorKeepsClientRules();
    void ownStatementsRunAsServer();
    void timeLimitStopsClientStatements_data();
    void timeLimitStopsClientStatements();
    void timeLimitCountsPerCursorRead();

private:
    // Attached by path: refusedForClients puts its folder in place of %1.
    const TemporaryDatabase m_other{"CREATE TABLE T (X INTEGER);", QStringLiteral("Other.mdb")};   // to attach
    // Optional so init can build a new one each time and cleanup can destroy it after the
    // connection.
    std::optional<TemporaryDatabase> m_data;
    // The connection every statement runs on, both as the server and inside ClientStatements
    // scopes.
    std::unique_ptr<SqlConnection> m_db;
};

void SqliteSandboxTest::init()
{
    // emplace destroys any previous database before it builds the new one.
    m_data.emplace(kSchema);
    m_db = m_data->open();
}

void SqliteSandboxTest::cleanup()
{
    // The connection is released first, so none is left open on the temporary database when it is
    // destroyed.
    m_db.reset();
    m_data.reset();
}

void SqliteSandboxTest::refusedForClients_data()
{
    // These statements run before the refused one, so it has something to act on: an attached aux
    // for DETACH, or an open transaction or savepoint for COMMIT, END, ROLLBACK, RELEASE and
    // ROLLBACK TO.
    QTest::addColumn<QStringList>("setUp");   // run as the server first
    QTest::addColumn<QString>("sql");         // %1: the folder of Other.mdb, %2: the test's folder
    QTest::addColumn<QString>("refused");

    const QStringList none;
    const QStringList attached{QStringLiteral("ATTACH '%1/Other.mdb' AS aux")};
    const QStringList begun{QStringLiteral("BEGIN")};
    const QStringList savepoint{QStringLiteral("SAVEPOINT a")};
    // The expected start of the message. The test only checks with startsWith, so the message may
    // go on after the statement's name.
    const auto statement = [](const char *name) { return QStringLiteral("不允许执行的语句：") + QString::fromUtf8(name); };

    QTest::newRow("attach") << none << QStringLiteral("ATTACH '%1/Other.mdb' AS aux") << statement("ATTACH");
    QTest::newRow("detach") << attached << QStringLiteral("DETACH aux") << statement("DETACH");
    QTest::newRow("vacuum") << none << QStringLiteral("VACUUM") << statement("VACUUM");
    QTest::newRow("vacuum after comments") << none << QStringLiteral(" /* tidy */ -- up\n ;vacuum main") << statement("VACUUM");
    QTest::newRow("vacuum into") << none << QStringLiteral("VACUUM INTO '%2/copy.mdb'") << statement("VACUUM");
    QTest::newRow("analyze") << none << QStringLiteral("ANALYZE") << statement("ANALYZE");
    QTest::newRow("reindex") << none << QStringLiteral("REINDEX") << statement("REINDEX");
    QTest::newRow("create table") << none << QStringLiteral("CREATE TABLE T2 (X INTEGER)") << statement("CREATE TABLE");
    QTest::newRow("create table as") << none << QStringLiteral("CREATE TABLE T2 AS SELECT * FROM ZH") << statement("CREATE TABLE");
    QTest::newRow("create temp table") << none << QStringLiteral("CREATE TEMP TABLE T2 (X INTEGER)") << statement("CREATE TEMP TABLE");
    QTest::newRow("create index") << none << QStringLiteral("CREATE INDEX ZHMC ON ZH (MC)") << statement("CREATE INDEX");
    QTest::newRow("create view") << none << QStringLiteral("CREATE VIEW V AS SELECT * FROM ZH") << statement("CREATE VIEW");
    QTest::newRow("create temp view") << none << QStringLiteral("CREATE TEMP VIEW V AS SELECT 1") << statement("CREATE TEMP VIEW");
    QTest::newRow("create trigger")
        << none << QStringLiteral("CREATE TRIGGER ZHLog AFTER INSERT ON ZH BEGIN UPDATE ZH SET MC = 'x'; END")
        << statement("CREATE TRIGGER");
    QTest::newRow("create virtual table") << none << QStringLiteral("CREATE VIRTUAL TABLE F USING fts5(X)")
                                          << statement("CREATE VIRTUAL TABLE");
    QTest::newRow("drop table") << none << QStringLiteral("DROP TABLE ZH") << statement("DROP TABLE");
    QTest::newRow("alter table") << none << QStringLiteral("ALTER TABLE ZH ADD COLUMN X INTEGER") << statement("ALTER TABLE");
    QTest::newRow("begin") << none << QStringLiteral("BEGIN IMMEDIATE") << statement("BEGIN");
    QTest::newRow("commit") << begun << QStringLiteral("COMMIT") << statement("COMMIT");
    // END is reported as COMMIT, so the message names what the statement does, not the word
    // written.
    QTest::newRow("end") << begun << QStringLiteral("END") << statement("COMMIT");
    QTest::newRow("rollback") << begun << QStringLiteral("ROLLBACK") << statement("ROLLBACK");
    QTest::newRow("savepoint") << none << QStringLiteral("SAVEPOINT a") << statement("SAVEPOINT");
    QTest::newRow("release") << savepoint << QStringLiteral("RELEASE a") << statement("RELEASE");
    QTest::newRow("rollback to") << savepoint << QStringLiteral("ROLLBACK TO a") << statement("ROLLBACK TO");
    // writable_schema is refused even when only read, while user_version is refused only when set;
    // reading it is allowed in allowedForClients.
    QTest::newRow("writable schema") << none << QStringLiteral("PRAGMA writable_schema=1") << statement("PRAGMA writable_schema=1");
    QTest::newRow("writable schema read") << none << QStringLiteral("PRAGMA writable_schema") << statement("PRAGMA writable_schema");
    QTest::newRow("journal mode") << none << QStringLiteral("PRAGMA journal_mode=DELETE") << statement("PRAGMA journal_mode=DELETE");
    // The name in the message is written without spaces, "user_version=7", though the statement
    // has "user_version = 7".
    QTest::newRow("user version set") << none << QStringLiteral("PRAGMA user_version = 7") << statement("PRAGMA user_version=7");
    QTest::newRow("pragma as a table") << none << QStringLiteral("SELECT * FROM pragma_journal_mode")
                                       << statement("PRAGMA journal_mode");
    QTest::newRow("other schema") << attached << QStringLiteral("SELECT * FROM aux.T") << QStringLiteral("不允许访问的数据库：aux");
    QTest::newRow("other schema written") << attached << QStringLiteral("INSERT INTO aux.T VALUES (1)")
                                          << QStringLiteral("不允许访问的数据库：aux");
    QTest::newRow("other schema's columns") << attached << QStringLiteral("PRAGMA aux.table_info(T)")
                                            << QStringLiteral("不允许访问的数据库：aux");
    QTest::newRow("temp schema") << none << QStringLiteral("SELECT * FROM temp.sqlite_master")
                                 << QStringLiteral("不允许访问的数据库：temp");
    QTest::newRow("statement list") << none << QStringLiteral("SELECT sql FROM sqlite_stmt")
                                    << QStringLiteral("不允许读取的表：sqlite_stmt");
    // Writes that would read uPassword are refused: returning it, testing it in WHERE, or copying
    // it with INSERT ... SELECT. A write that only sets it is allowed, as clientsWritePasswords
    // shows.
    const QString passwordRead = QStringLiteral("不允许在写入数据的语句中读取字段：uPassword");
    QTest::newRow("password returned by a write")
        << none << QStringLiteral("UPDATE AppUser SET uName = uName RETURNING *") << passwordRead;
    QTest::newRow("password checked by a write")
        << none << QStringLiteral("UPDATE AppUser SET uPassword = 'new' WHERE uCode = '01' AND uPassword = 'secret'")
        << passwordRead;
    QTest::newRow("password copied")
        << none << QStringLiteral("INSERT INTO AppUser SELECT '03', uName, uPassword FROM AppUser") << passwordRead;
    // Refused by the function's name.
    QTest::newRow("tokenizer pointer") << none << QStringLiteral("SELECT fts3_tokenizer('simple')")
                                       << QStringLiteral("不允许调用的函数：fts3_tokenizer");
}

// Runs the setup as the server and records the state. The statement must then be refused both ways
// with the expected message, the state unchanged after each try. Last, the server runs the same
// text unrestricted.
void SqliteSandboxTest::refusedForClients()
{
    QFETCH(QStringList, setUp);
    QFETCH(QString, sql);
    QFETCH(QString, refused);

    // Fills in both folder markers. It serves the setup statements too, since the ATTACH in them
    // also holds %1.
    const auto withFolders = [this](QString text) {
        return text.replace(QLatin1String("%1"), m_other.folder()).replace(QLatin1String("%2"), m_data->folder());
    };
    sql = withFolders(sql);
    // The file that VACUUM INTO '%2/copy.mdb' would write, checked by stateOf.
    const QString copy = m_data->filePath(QStringLiteral("copy.mdb"));
    for (const QString &statement : setUp)
        m_db->execute(withFolders(statement));
    // Taken after the setup, so the setup's own changes are part of what must stay the same.
    const QStringList before = stateOf(*m_db, copy);

    // Both execute and executeScript must refuse the statement, so neither way runs what the other
    // refuses.
    for (const bool asScript : {false, true}) {
        const QString message = errorOf<StatementRefused>([&] {
            // The scope is made inside the lambda, so it ends as the exception leaves. The stateOf
            // call after it then runs as the server again.
            ClientStatements client(*m_db);
            if (asScript)
                m_db->executeScript(sql);
            else
                m_db->execute(sql);
        });
        QVERIFY2(message.startsWith(refused), qPrintable(message));
        // Checked after each try, so a first try that changed anything would show before the
        // second runs.
        QCOMPARE(stateOf(*m_db, copy), before);
    }

    // The server runs the same statement.
    m_db->execute(sql);
}

void SqliteSandboxTest::allowedForClients_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("writes");
    // For reads, the first cell of the first row as text. For writes, the count execute returns.
    QTest::addColumn<QString>("result");   // the first value read, or the rows changed

    // The main qualifier is allowed, though aux and temp are refused.
    QTest::newRow("select") << QStringLiteral("SELECT BH FROM main.ZH") << false << QStringLiteral("A1");
    QTest::newRow("recursive") << QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 5) "
                                                 "SELECT sum(x) FROM n")
                               << false << QStringLiteral("15");
    QTest::newRow("functions") << QStringLiteral("SELECT json_extract('{\"a\": 2}', '$.a') + abs(-1)") << false
                               << QStringLiteral("3");
    // The schema table is readable; ordered by name, its first row is AppUser.
    QTest::newRow("schema table") << QStringLiteral("SELECT name FROM sqlite_master ORDER BY name") << false
                                  << QStringLiteral("AppUser");
    // The first cell of table_info is the first column's cid, 0.
    QTest::newRow("table info") << QStringLiteral("PRAGMA table_info(ZH)") << false << QStringLiteral("0");
    QTest::newRow("table info of main") << QStringLiteral("PRAGMA main.table_info(ZH)") << false << QStringLiteral("0");
    QTest::newRow("table info as a table") << QStringLiteral("SELECT name FROM pragma_table_info('ZH') WHERE cid = 1")
                                           << false << QStringLiteral("BH");
    // ZH's one index is the one SQLite builds for UNIQUE (BH); the INTEGER PRIMARY KEY needs none.
    QTest::newRow("index list") << QStringLiteral("SELECT count(*) FROM pragma_index_list('ZH')") << false
                                << QStringLiteral("1");
    // Reading is allowed; 0 because the schema never sets it.
    QTest::newRow("user version") << QStringLiteral("PRAGMA user_version") << false << QStringLiteral("0");
    // Each write changes 1 row: the insert adds one, and the update and delete find the single
    // seeded row.
    QTest::newRow("insert") << QStringLiteral("INSERT INTO ZH (BH, MC) VALUES ('B2', '银行')") << true << QStringLiteral("1");
    QTest::newRow("update") << QStringLiteral("UPDATE ZH SET MC = '库存现金'") << true << QStringLiteral("1");
    QTest::newRow("delete") << QStringLiteral("DELETE FROM ZH WHERE BH = 'A1'") << true << QStringLiteral("1");
}

// QList::value gives an empty value past the end, so a read that returns no rows fails the
// comparison instead of indexing out of range.
void SqliteSandboxTest::allowedForClients()
{
    QFETCH(QString, sql);
    QFETCH(bool, writes);
    QFETCH(QString, result);

    ClientStatements client(*m_db);
    if (writes)
        QCOMPARE(QString::number(m_db->execute(sql)), result);
    else
        QCOMPARE(m_db->query(sql).rows.value(0).value(0).toString(), result);
}

// As a client the password reads as null, so the text is null. A test on it never matches: a count
// of 0 where the server counts 1.
void SqliteSandboxTest::passwordsStayOnServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("asServer");
    QTest::addColumn<QVariant>("asClient");

    const QVariant secret(QStringLiteral("secret"));
    const QVariant null;
    QTest::newRow("column") << QStringLiteral("SELECT uPassword FROM AppUser WHERE uCode = '01'") << secret << null;
    // Names in another case still reach the hidden column.
    QTest::newRow("other case") << QStringLiteral("select UPASSWORD from APPUSER where ucode = '01'") << secret << null;
    QTest::newRow("renamed in a subquery")
        << QStringLiteral("SELECT p FROM (SELECT uPassword AS p, uCode FROM AppUser) WHERE uCode = '01'") << secret << null;
    QTest::newRow("through a common table") << QStringLiteral("WITH u AS (SELECT * FROM AppUser) SELECT uPassword FROM u")
                                            << secret << null;
    QTest::newRow("in an expression") << QStringLiteral("SELECT (SELECT uPassword FROM AppUser) || ''") << secret << null;
    QTest::newRow("in a condition") << QStringLiteral("SELECT count(*) FROM AppUser WHERE uPassword = 'secret'")
                                    << QVariant(1) << QVariant(0);
    QTest::newRow("guessed by pattern") << QStringLiteral("SELECT count(*) FROM AppUser WHERE uPassword LIKE 's%'")
                                        << QVariant(1) << QVariant(0);
    // As a client the sort key is null and the order falls to uCode. With one row both sides give
    // "01", so this row only checks that the statement runs.
    QTest::newRow("as an order") << QStringLiteral("SELECT uCode FROM AppUser ORDER BY uPassword = 'secret' DESC, uCode")
                                 << QVariant(QStringLiteral("01")) << QVariant(QStringLiteral("01"));
}

// Runs the same text as the server, then as a client, then as the server again. Then checks that
// SELECT * as a client keeps every column and shows the password as NULL.
void SqliteSandboxTest::passwordsStayOnServer()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, asServer);
    QFETCH(QVariant, asClient);

    // The same text in turns: a statement compiled for one never runs for the other.
    const auto first = [&] { return m_db->query(sql).rows.value(0).value(0); };
    QCOMPARE(first().toString(), asServer.toString());
    {
        ClientStatements client(*m_db);
        const QVariant value = first();
        // Nullness is compared on its own, since a null and an empty string both turn into "".
        QCOMPARE(value.isNull(), asClient.isNull());
        QCOMPARE(value.toString(), asClient.toString());
    }
    QCOMPARE(first().toString(), asServer.toString());

    // Every column is there for select *, the password empty.
    ClientStatements client(*m_db);
    const RowSet all = m_db->query(QStringLiteral("SELECT * FROM AppUser"));
    // The password keeps its place as the third column, index 2, so clients reading by position
    // see the layout the server sees.
    QCOMPARE(all.columnIndex(QStringLiteral("uPassword")), 2);
    QCOMPARE(values(all), QStringList{QStringLiteral("01/系统管理员/NULL")});
}

// A client may write passwords it cannot read. Updating another column leaves the stored password
// alone, and the column's check still applies. The server then reads back what was written.
void SqliteSandboxTest::clientsWritePasswords()
{
    {
        ClientStatements client(*m_db);
        // The new password is bound as a parameter; 1 row changed.
        QCOMPARE(m_db->execute(QStringLiteral("UPDATE AppUser SET uPassword = ? WHERE uCode = '01'"), {QStringLiteral("new")}), 1);
        // Writing other columns keeps the password the client cannot read.
        QCOMPARE(m_db->execute(QStringLiteral("UPDATE AppUser SET uName = '管理员' WHERE uCode = '01'")), 1);
        QCOMPARE(m_db->execute(QStringLiteral("INSERT INTO AppUser VALUES ('02', '出纳', 'pw2')")), 1);
        // The column's own check sees the value written.
        QVERIFY(errorOf<SqlError>([&] {
            m_db->execute(QStringLiteral("UPDATE AppUser SET uPassword = '123456789' WHERE uCode = '02'"));
        }).startsWith(QStringLiteral("字段 uPassword 超长，最多 8 个字符")));
    }
    // Read as the server, outside the scope: 01 has the new password despite the later name
    // update, and 02 keeps the one inserted.
    QCOMPARE(values(m_db->query(QStringLiteral("SELECT * FROM AppUser ORDER BY uCode"))),
             (QStringList{QStringLiteral("01/管理员/new"), QStringLiteral("02/出纳/pw2")}));
}

// Both cursors are opened in a client's scope and read only after it has ended. The client's rules
// must hold at that later read.
void SqliteSandboxTest::clientCursorKeepsClientRules()
{
    std::unique_ptr<SqlCursor> users;
    std::unique_ptr<SqlCursor> journal;
    {
        ClientStatements client(*m_db);
        users = m_db->openCursor(QStringLiteral("SELECT * FROM AppUser"), {});
        // Opening this one raises nothing; the refusal comes at its first read.
        journal = m_db->openCursor(QStringLiteral("SELECT * FROM pragma_journal_mode"), {});
    }
    // The engine compiles the cursor's statement again for the new schema at its first read,
    // outside the client's scope: the client's rules still apply.
    m_data->open()->execute(QStringLiteral("ALTER TABLE AppUser ADD COLUMN uNote TEXT"));
    RowSetBuilder rows;
    // At most 10 rows are asked for and only one exists; false means nothing is left, unlike the
    // true reads in timeLimitCountsPerCursorRead.
    QVERIFY(!users->read(rows, 10, 1 << 20));
    QCOMPARE(users->columns().size(), 4);
    // The new column reads as NULL, and the password is still hidden.
    QCOMPARE(values(RowSet{users->columns(), rows.takeRows()}), QStringList{QStringLiteral("01/系统管理员/NULL/NULL")});

    const QString message = errorOf<StatementRefused>([&] { journal->read(rows, 10, 1 << 20); });
    QVERIFY2(message.startsWith(QStringLiteral("不允许执行的语句：PRAGMA journal_mode")), qPrintable(message));
}

// Inside a client's scope the connection's own helpers still run as the server: they see the
// password column, list the tables, and check integrity. A Transaction may begin and commit,
// though BEGIN written by the client is refused.
void SqliteSandboxTest::ownStatementsRunAsServer()
{
    ClientStatements client(*m_db);
    QCOMPARE(m_db->tableColumns(QStringLiteral("AppUser")).size(), 3);
    QCOMPARE(m_db->tableNames(), (QStringList{QStringLiteral("AppUser"), QStringLiteral("ZH")}));
    QCOMPARE(m_db->integrityCheck(), QStringLiteral("ok"));
    {
        Transaction transaction(*m_db);
        m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2')"));
        transaction.commit();
    }
    {
        // Never committed: the Transaction is destroyed at the brace, and C3 is not in the rows
        // read below.
        Transaction transaction(*m_db);
        m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('C3')"));
    }
    QCOMPARE(values(m_db->query(QStringLiteral("SELECT BH FROM ZH ORDER BY ID"))),
             (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
    // The scope still holds for the client's own statements.
    QVERIFY(!errorOf<StatementRefused>([&] { m_db->execute(QStringLiteral("BEGIN")); }).isEmpty());
}

void SqliteSandboxTest::timeLimitStopsClientStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("inTransaction");
    // Whether the server's transaction is still open after the time limit stops the client's
    // statement.
    QTest::addColumn<bool>("transactionSurvives");

    // The read counts rows without end; the write inserts rows without end.
    const QString read = kEndless + QStringLiteral("SELECT count(*) FROM n");
    const QString write = QStringLiteral("INSERT INTO ZH (BH) ") + kEndless + QStringLiteral("SELECT 'X' || x FROM n");
    QTest::newRow("read") << read << false << false;
    QTest::newRow("write") << write << false << false;
    // A stopped read leaves the server's transaction and its B2 row in place.
    QTest::newRow("read in a transaction") << read << true << true;
    // The engine takes back the whole transaction of a write it stops.
    QTest::newRow("write in a transaction") << write << true << false;
}

// Runs the endless statement as a client under a 50 ms limit, then checks the transaction and the
// rows left. After that, an unlimited server query and a fresh client statement must both run.
void SqliteSandboxTest::timeLimitStopsClientStatements()
{
    QFETCH(QString, sql);
    QFETCH(bool, inTransaction);
    QFETCH(bool, transactionSurvives);

    // The limit, in milliseconds, is set once on the connection. The server's query of 300000 rows
    // below still runs to the end under it.
    m_db->setStatementTimeout(50);
    std::optional<Transaction> transaction;
    if (inTransaction) {
        transaction.emplace(*m_db);
        // Inserted by the server inside the transaction, before the client's statement; it
        // survives only if the transaction does.
        m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2')"));
    }
    const QString message = errorOf<StatementTimedOut>([&] {
        ClientStatements client(*m_db);
        m_db->execute(sql);
    });
    // The message carries the limit that was set, here 50.
    QCOMPARE(message, QStringLiteral("语句执行超时（超过 50 毫秒）"));

    // Starts from the seeded A1 alone; B2 is added only when the transaction survives and is
    // committed.
    QStringList expected{QStringLiteral("A1")};
    QCOMPARE(m_db->inTransaction(), transactionSurvives);
    if (transactionSurvives) {
        transaction->commit();
        expected << QStringLiteral("B2");
    }
    // Destroys the Transaction object before the rows are read back, in both cases.
    transaction.reset();
    QCOMPARE(values(m_db->query(QStringLiteral("SELECT BH FROM ZH ORDER BY ID"))), expected);

    // The server's statements have no limit; the client's next one runs afresh.
    QCOMPARE(m_db->query(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 300000) "
                                        "SELECT count(*) FROM n")).rows[0][0].toLongLong(), 300000);
    // The client's count after the time-out must equal expected.size(), 1 or 2, so the stopped
    // INSERT left none of its rows.
    ClientStatements client(*m_db);
    QCOMPARE(m_db->query(QStringLiteral("SELECT count(*) FROM ZH")).rows[0][0].toLongLong(), expected.size());
}

// With a 300 ms limit, two reads sleep 400 ms each after reading 10 rows. Both still succeed, so
// the clock starts again at each read. A read with no row cap then never ends by itself, and is
// stopped.
void SqliteSandboxTest::timeLimitCountsPerCursorRead()
{
    m_db->setStatementTimeout(300);
    std::unique_ptr<SqlCursor> cursor;
    {
        ClientStatements client(*m_db);
        // Opened in a client's scope and read outside it; the limit still applies, as the rules do
        // in clientCursorKeepsClientRules.
        cursor = m_db->openCursor(kEndless + QStringLiteral("SELECT x FROM n"), {});
    }
    RowCounter rows;
    for (int packet = 0; packet < 2; ++packet) {
        // True: more rows are left after the 10 asked for.
        QVERIFY(cursor->read(rows, 10, 1 << 20));
        // Longer than the limit: a clock started at the first read would have run out.
        QThread::msleep(400);
    }
    // 2 reads × 10 rows.
    QCOMPARE(rows.rows, 20);
    // The largest int as the row cap: the endless query only stops when the time limit runs out.
    QCOMPARE(errorOf<StatementTimedOut>([&] { cursor->read(rows, std::numeric_limits<int>::max(), 1LL << 40); }),
             QStringLiteral("语句执行超时（超过 300 毫秒）"));
    // Spent: reading on would start the query again from its first row.
    QCOMPARE(errorOf<SqlError>([&] { cursor->read(rows, 10, 1 << 20); }),
             QStringLiteral("查询已因出错中止，请重新打开数据集"));
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(SqliteSandboxTest)
#include "tst_sqlite_sandbox.moc"
