/*
 * Tests the SQLite connection against a fresh TemporaryDatabase built from kSchema for each test,
 * holding one committed ZH row. init opens m_db on it, and cleanup closes the connection before
 * the fixture removes its folder. Where a test expects a failure, it reads the message returned by
 * errorOf and then checks that only A1/现金 remains and no transaction is left open. Helper
 * connections are opened on the same file to check locking, visibility and backups from a second
 * side.
 */
#include "TemporaryDatabase.h"

#include "platform/testing/ErrorText.h"
#include "server/engine/SqlEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace lm;
using namespace lm::testing;

namespace {

// Widths are checked with length(), which counts characters, so six Chinese characters fit MC.
// NOCASE makes 'a1' collide with 'A1' under UNIQUE. The date checks accept only text that date()
// or datetime() give back unchanged, so '2024-2-30' or a T separator fails.
const char *const kSchema = R"(
CREATE TABLE ZH (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BH VARCHAR(4) NOT NULL COLLATE NOCASE CHECK (length(BH) <= 4),
  MC VARCHAR(6) COLLATE NOCASE CHECK (length(MC) <= 6),
  RQ DATE CHECK (date(RQ, '+0 days') IS RQ),
  SJ DATETIME CHECK (datetime(SJ, '+0 days') IS SJ OR date(SJ, '+0 days') IS SJ),
  ZT BOOLEAN CHECK (ZT IN (0, 1, -1)),
  JE DOUBLE CHECK (JE >= 0),
  UNIQUE (BH)
);
-- the fixture's one committed row
INSERT INTO ZH (BH, MC) VALUES ('A1', '现金');
)";

// Each row is rendered as BH/MC in ID order. A null MC renders as empty, which gives entries such
// as "C3/".
QStringList zhRows(SqlConnection &db)
{
    QStringList rows;
    for (const Row &row : db.query(QStringLiteral("SELECT BH, MC FROM ZH ORDER BY ID")).rows)
        rows.append(row[0].toString() + QLatin1Char('/') + row[1].toString());
    return rows;
}

// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed QVERIFY here returns only from this helper; the calling test carries on with the file
// unwritten.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Both Owner and User flags are listed because QFile::permissions reports the User flags too when
// the test process owns the file.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadUser | QFileDevice::WriteUser;

} // namespace

class SqliteConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsPrivateWalDatabase();
    void reopensExistingFile();
    void refusesUnusableFile_data();
    void refusesUnusableFile();
    void waitingWriterGetsBusyError_data();
    void waitingWriterGetsBusyError();
    void statementErrorsChangeNothing_data();
    void statementErrorsChangeNothing();
    void textWidthIsEnforced_data();
    void textWidthIsEnforced();
    void transactionRollsBackOnThrow_data();
    void transactionRollsBackOnThrow();
    void transactionCommits();
    void rowsAffectedAndInsertId();
    void scriptRunsEveryStatement();
    void scriptReportsFailingStatement_data();
    void scriptReportsFailingStatement();
    void backupIsConsistentCopy();
    void backupRefusesExistingFile();
    void backupRefusedInsideTransaction();
    void fileStateTellsMovedAndShrunkFiles_data();
    void fileStateTellsMovedAndShrunkFiles();
    void fileFailuresAreMarked();
    void readOnlyJournalsAreWritableAgain();

private:
    QString file(const QString &name) const { return m_data->filePath(name); }

    // Held in an optional so that init can build a new database for every test and cleanup can
    // destroy it at a chosen point.
    std::optional<TemporaryDatabase> m_data;
    std::unique_ptr<SqlConnection> m_db;
};

void SqliteConnectionTest::init()
{
    m_data.emplace(kSchema);
    m_db = m_data->open();
}

void SqliteConnectionTest::cleanup()
{
    // The connection is closed before the folder goes, as TemporaryDatabase requires.
    m_db.reset();
    m_data.reset();
}

void SqliteConnectionTest::createsPrivateWalDatabase()
{
    QCOMPARE(m_db->query(QStringLiteral("PRAGMA journal_mode")).rows[0][0].toString(), QStringLiteral("wal"));
    QCOMPARE(m_db->query(QStringLiteral("PRAGMA synchronous")).rows[0][0].toLongLong(), 2); // FULL
    QCOMPARE(QFile::permissions(m_db->path()), kOwnerOnly);
    // The -wal file already exists right after opening, and it must carry the same owner-only
    // permissions as the database.
    QVERIFY(QFile::exists(m_db->path() + QStringLiteral("-wal")));
    QCOMPARE(QFile::permissions(m_db->path() + QStringLiteral("-wal")), kOwnerOnly);
    QCOMPARE(m_db->integrityCheck(), QStringLiteral("ok"));
    QCOMPARE(m_db->tableNames(), QStringList{QStringLiteral("ZH")});
}

void SqliteConnectionTest::reopensExistingFile()
{
    // The fixture's connection is closed first, so the writer reopens a file that no other
    // connection holds.
    m_db.reset();
    auto writer = m_data->open();
    QCOMPARE(zhRows(*writer), QStringList{QStringLiteral("A1/现金")});

    OpenOptions readOnly;
    readOnly.readOnly = true;
    auto reader = m_data->open(readOnly);
    QCOMPARE(zhRows(*reader), QStringList{QStringLiteral("A1/现金")});
    // The refusal carries the Chinese text followed by the engine's own message in parentheses.
    QVERIFY(errorOf([&] { reader->execute(QStringLiteral("DELETE FROM ZH")); })
                .contains(QStringLiteral("数据库只能读，不能写入（attempt to write a readonly database）")));
    // The refused DELETE changed nothing that the writer can see.
    QCOMPARE(zhRows(*writer), QStringList{QStringLiteral("A1/现金")});
}

void SqliteConnectionTest::refusesUnusableFile_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("expected");

    // A real database of a few pages to damage.
    QTemporaryDir dir;
    // Built in a throwaway folder, so the rows below can copy and damage real database bytes.
    const QString source = dir.filePath(QStringLiteral("source.mdb"));
    {
        OpenOptions options;
        options.create = true;
        auto db = openSqlite(source, options);
        db->executeScript(QStringLiteral("CREATE TABLE A (X INTEGER); CREATE TABLE B (Y TEXT);"
                                         "CREATE INDEX BY ON B (Y); INSERT INTO B VALUES ('x');"));
    }
    const QByteArray database = fileBytes(source);
    // At least four 4096-byte pages are needed, so that truncating to two pages cuts off tables
    // the schema still names.
    QVERIFY(database.size() >= 4 * 4096);

    QByteArray damagedSchema = database;
    // The first 100 bytes are the file header and stay intact; the rest of page 1, where the
    // schema table lives, is overwritten. The file is still recognised as a database but reported
    // as damaged.
    damagedSchema.replace(100, 4096 - 100, QByteArray(4096 - 100, '\xff'));
    QByteArray badPageSize = database;
    // Bytes 16 and 17 hold the page size, big-endian, and 3 is not a valid page size, so the
    // header is rejected outright.
    badPageSize[16] = 0;
    badPageSize[17] = 3;

    const QString notADatabase = QStringLiteral("文件不是数据库，或已损坏（file is not a database）");
    const QString damaged = QStringLiteral("数据库文件已损坏（");
    QTest::newRow("missing") << false << QByteArray() << QStringLiteral("数据库文件不存在：");
    QTest::newRow("text file") << true << QByteArray("账套列表\nnot a database\n") << notADatabase;
    // A zero-filled page lacks the header's magic string.
    QTest::newRow("zeroed page") << true << QByteArray(4096, '\0') << notADatabase;
    QTest::newRow("bad page size") << true << badPageSize << notADatabase;
    QTest::newRow("damaged schema page") << true << damagedSchema << damaged;
    QTest::newRow("truncated") << true << database.left(2 * 4096) << damaged;
}

void SqliteConnectionTest::refusesUnusableFile()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);

    const QString path = file(QStringLiteral("other.mdb"));
    if (exists)
        writeFile(path, contents);

    // No create option is given, so a missing file must be refused rather than made.
    const QString message = errorOf([&] { openSqlite(path); });
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(message.contains(path), qPrintable(message));
    // A refused file is left as it was, and a missing one is not created.
    QCOMPARE(QFile::exists(path), exists);
    if (exists)
        QCOMPARE(fileBytes(path), contents);
}

void SqliteConnectionTest::waitingWriterGetsBusyError_data()
{
    QTest::addColumn<bool>("explicitTransaction");
    QTest::newRow("begin") << true;
    QTest::newRow("single statement") << false;
}

void SqliteConnectionTest::waitingWriterGetsBusyError()
{
    QFETCH(bool, explicitTransaction);

    OpenOptions shortWait;
    // The 100 ms busy timeout makes the blocked writer give up quickly instead of waiting out a
    // long timeout.
    shortWait.busyTimeoutMs = 100;
    auto other = m_data->open(shortWait);

    // m_db now holds the write lock through its open transaction until the rollback below.
    m_db->begin();
    m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2')"));

    const QString message = errorOf([&] {
        // In the begin row the failure comes from begin itself, before any statement runs, and
        // inTransaction stays false afterwards.
        if (explicitTransaction)
            other->begin();
        else
            other->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('C3')"));
    });
    QCOMPARE(message, QStringLiteral("数据库正忙，请稍后再试（database is locked）"));
    QVERIFY(!other->inTransaction());
    // Readers carry on under the WAL journal and see only committed rows.
    QCOMPARE(zhRows(*other), QStringList{QStringLiteral("A1/现金")});

    // Once the lock is released, B2 never appears and the earlier refused insert succeeds. C3 has
    // a null MC, so it shows as "C3/".
    m_db->rollback();
    other->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('C3')"));
    QCOMPARE(zhRows(*m_db), (QStringList{QStringLiteral("A1/现金"), QStringLiteral("C3/")}));
}

void SqliteConnectionTest::statementErrorsChangeNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QStringList>("expected");

    // A Chinese text saying what is wrong, the engine's message after it, the statement when
    // the failure is about its text.
    QTest::newRow("syntax") << QStringLiteral("DELET FROM ZH") << QVariantList()
                            << QStringList{QStringLiteral("SQL 语句有语法错误（near \"DELET\": syntax error）"),
                                           QStringLiteral("DELET FROM ZH")};
    QTest::newRow("unfinished") << QStringLiteral("UPDATE ZH SET MC =") << QVariantList()
                                << QStringList{QStringLiteral("SQL 语句不完整（incomplete input）")};
    QTest::newRow("unknown table") << QStringLiteral("DELETE FROM Zhh") << QVariantList()
                                   << QStringList{QStringLiteral("找不到表 Zhh（no such table: Zhh）"),
                                                  QStringLiteral("DELETE FROM Zhh")};
    QTest::newRow("unknown column") << QStringLiteral("UPDATE ZH SET XM = 'x'") << QVariantList()
                                    << QStringList{QStringLiteral("找不到字段 XM（no such column: XM）")};
    QTest::newRow("unknown function") << QStringLiteral("UPDATE ZH SET MC = nofunc(MC)") << QVariantList()
                                      << QStringList{QStringLiteral("找不到函数 nofunc（no such function: nofunc）")};
    QTest::newRow("ambiguous column")
        << QStringLiteral("UPDATE ZH SET MC = (SELECT BH FROM ZH A, ZH B)") << QVariantList()
        << QStringList{QStringLiteral("字段名 BH 不明确，请指明它所属的表（ambiguous column name: BH）")};
    QTest::newRow("values for other columns") << QStringLiteral("INSERT INTO ZH (BH, MC) VALUES ('B2')") << QVariantList()
                                              << QStringList{QStringLiteral("值的个数与字段个数不符（1 values for 2 columns）")};
    QTest::newRow("duplicate key") << QStringLiteral("INSERT INTO ZH (BH) VALUES (?)") << QVariantList{QStringLiteral("A1")}
                                   << QStringList{QStringLiteral("字段值重复：ZH.BH（UNIQUE constraint failed: ZH.BH）")};
    // NOCASE on BH makes 'a1' a duplicate of 'A1'.
    QTest::newRow("duplicate key in other case")
        << QStringLiteral("INSERT INTO ZH (BH) VALUES ('a1')") << QVariantList()
        << QStringList{QStringLiteral("字段值重复：ZH.BH（UNIQUE constraint failed: ZH.BH）")};
    // The first two rows of the insert fit, but the whole statement is refused, so neither X1 nor
    // X2 remains.
    QTest::newRow("duplicate on the last row of several")
        << QStringLiteral("INSERT INTO ZH (BH) VALUES ('X1'), ('X2'), ('A1')") << QVariantList()
        << QStringList{QStringLiteral("字段值重复：ZH.BH（UNIQUE constraint failed: ZH.BH）")};
    QTest::newRow("duplicate primary key") << QStringLiteral("INSERT INTO ZH (ID, BH) VALUES (1, 'B2')") << QVariantList()
                                           << QStringList{QStringLiteral("字段值重复：ZH.ID（UNIQUE constraint failed: ZH.ID）")};
    QTest::newRow("required column") << QStringLiteral("UPDATE ZH SET BH = ?") << QVariantList{QVariant()}
                                     << QStringList{QStringLiteral("字段不能为空：ZH.BH（NOT NULL constraint failed: ZH.BH）")};
    // February 30 fails the date check; the message names the expected yyyy-mm-dd form.
    QTest::newRow("date") << QStringLiteral("UPDATE ZH SET RQ = '2024-2-30'") << QVariantList()
                          << QStringList{QStringLiteral("字段 RQ 不是有效的日期，应为 yyyy-mm-dd"
                                                        "（CHECK constraint failed: date(RQ, '+0 days') IS RQ）")};
    // A T between date and time is not what datetime() gives back, so the value is refused.
    QTest::newRow("date-time") << QStringLiteral("UPDATE ZH SET SJ = '2024-02-03T10:00:00'") << QVariantList()
                               << QStringList{QStringLiteral("字段 SJ 不是有效的日期时间，应为 yyyy-mm-dd hh:mm:ss（CHECK constraint "
                                                             "failed: datetime(SJ, '+0 days') IS SJ OR date(SJ, '+0 days') IS SJ）")};
    QTest::newRow("yes or no") << QStringLiteral("UPDATE ZH SET ZT = 2") << QVariantList()
                               << QStringList{QStringLiteral("字段 ZT 只能是 0 或 1（CHECK constraint failed: ZT IN (0, 1, -1)）")};
    QTest::newRow("other check") << QStringLiteral("UPDATE ZH SET JE = -1") << QVariantList()
                                 << QStringList{QStringLiteral("数据不符合约束条件（CHECK constraint failed: JE >= 0）")};
    // Running a second statement in one call is refused before anything runs, and the full text is
    // quoted after a line break.
    QTest::newRow("second statement") << QStringLiteral("SELECT 1; DELETE FROM ZH") << QVariantList()
                                      << QStringList{QStringLiteral("一次只能执行一条 SQL 语句\nSELECT 1; DELETE FROM ZH")};
    // Text after the first statement counts as a second statement even when the first part is only
    // a comment.
    QTest::newRow("second statement after comment")
        << QStringLiteral("SELECT 1; -- note\nDELETE FROM ZH;") << QVariantList()
        << QStringList{QStringLiteral("一次只能执行一条 SQL 语句")};
    QTest::newRow("empty") << QStringLiteral("  ;  ") << QVariantList() << QStringList{QStringLiteral("SQL 语句是空的")};
    // Parameter counts are checked in both directions before running: here 2 are needed and 1 is
    // given, and below 0 are needed and 1 is given.
    QTest::newRow("too few parameters") << QStringLiteral("UPDATE ZH SET MC = ? WHERE BH = ?")
                                        << QVariantList{QStringLiteral("x")}
                                        << QStringList{QStringLiteral("语句需要 2 个参数，给出的是 1 个")};
    QTest::newRow("too many parameters") << QStringLiteral("DELETE FROM ZH") << QVariantList{1}
                                         << QStringList{QStringLiteral("语句需要 0 个参数，给出的是 1 个")};
    // The message names the QVariant type that cannot be bound.
    QTest::newRow("unsupported parameter") << QStringLiteral("UPDATE ZH SET MC = ?")
                                           << QVariantList{QVariant(QStringList{QStringLiteral("x")})}
                                           << QStringList{QStringLiteral("不支持的参数类型：QStringList")};
}

void SqliteConnectionTest::statementErrorsChangeNothing()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QStringList, expected);

    const QString message = errorOf([&] { m_db->execute(sql, params); });
    for (const QString &part : expected)
        QVERIFY2(message.contains(part), qPrintable(message));
    // Nothing from a refused statement remains, not even earlier rows of a multi-row insert.
    QCOMPARE(zhRows(*m_db), QStringList{QStringLiteral("A1/现金")});
    QVERIFY(!m_db->inTransaction());
}

void SqliteConnectionTest::textWidthIsEnforced_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fits");

    QTest::newRow("code at width") << QStringLiteral("BH") << 4 << QStringLiteral("ABCD") << true;
    QTest::newRow("code one over") << QStringLiteral("BH") << 4 << QStringLiteral("ABCDE") << false;
    QTest::newRow("Chinese name at width") << QStringLiteral("MC") << 6 << QStringLiteral("一二三四五六") << true;
    QTest::newRow("Chinese name one over") << QStringLiteral("MC") << 6 << QStringLiteral("一二三四五六七") << false;
}

void SqliteConnectionTest::textWidthIsEnforced()
{
    QFETCH(QString, column);
    QFETCH(int, width);
    QFETCH(QString, value);
    QFETCH(bool, fits);

    const QStringList before = zhRows(*m_db);
    // The BH row pairs the value with MC 'x'; the MC row uses the free code Z9, so only the tested
    // column can fail.
    const QVariantList insertValues = column == QLatin1String("BH") ? QVariantList{value, QStringLiteral("x")}
                                                                     : QVariantList{QStringLiteral("Z9"), value};
    QString insertMessage;
    {
        Transaction scratch(*m_db); // rolled back, so that the update below finds the code free
        insertMessage = errorOf([&] { m_db->execute(QStringLiteral("INSERT INTO ZH (BH, MC) VALUES (?, ?)"), insertValues); });
        // 2 when the insert went in, 1 when it was refused.
        QCOMPARE(zhRows(*m_db).size(), fits ? 2 : 1);
    }
    const QString updateMessage = errorOf([&] {
        // %1 is only ever BH or MC, taken from the data table.
        m_db->execute(QStringLiteral("UPDATE ZH SET %1 = ? WHERE ID = 1").arg(column), {value});
    });

    if (fits) {
        QVERIFY2(insertMessage.isEmpty(), qPrintable(insertMessage));
        QVERIFY2(updateMessage.isEmpty(), qPrintable(updateMessage));
        const RowSet stored = m_db->query(QStringLiteral("SELECT %1 FROM ZH WHERE ID = 1").arg(column));
        QCOMPARE(stored.rows[0][0].toString(), value);
    } else {
        // For example, BH and 4 give "字段 BH 超长，最多 4 个字符（CHECK constraint failed: length(BH) <=
        // 4）".
        const QString check = QStringLiteral("字段 %1 超长，最多 %2 个字符（CHECK constraint failed: length(%1) <= %2）")
                                  .arg(column).arg(width);
        QVERIFY2(insertMessage.contains(check), qPrintable(insertMessage));
        QVERIFY2(updateMessage.contains(check), qPrintable(updateMessage));
        // A refused insert or update leaves the rows as they were before either ran.
        QCOMPARE(zhRows(*m_db), before);
    }
}

void SqliteConnectionTest::transactionRollsBackOnThrow_data()
{
    QTest::addColumn<QString>("failingSql");

    QTest::newRow("duplicate key") << QStringLiteral("INSERT INTO ZH (BH) VALUES ('A1')");
    QTest::newRow("too long") << QStringLiteral("UPDATE ZH SET MC = '一二三四五六七'");
    QTest::newRow("several rows, last refused") << QStringLiteral("INSERT INTO ZH (BH) VALUES ('X1'), ('X2'), ('a1')");
    QTest::newRow("caller aborts") << QString();
}

void SqliteConnectionTest::transactionRollsBackOnThrow()
{
    QFETCH(QString, failingSql);

    bool thrown = false;
    try {
        // The throw skips commit, so leaving this scope must undo both earlier changes.
        Transaction transaction(*m_db);
        m_db->execute(QStringLiteral("INSERT INTO ZH (BH, MC) VALUES ('B2', '银行')"));
        m_db->execute(QStringLiteral("UPDATE ZH SET MC = '零钱' WHERE BH = 'A1'"));
        if (failingSql.isEmpty())
            throw Abort();
        m_db->execute(failingSql);
        transaction.commit();
    } catch (const SqlError &) {
        thrown = true;
    } catch (const Abort &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(zhRows(*m_db), QStringList{QStringLiteral("A1/现金")});
}

void SqliteConnectionTest::transactionCommits()
{
    auto other = m_data->open();
    {
        Transaction transaction(*m_db);
        QVERIFY(m_db->inTransaction());
        m_db->execute(QStringLiteral("INSERT INTO ZH (BH, MC) VALUES ('B2', '银行')"));
        // The uncommitted B2 row is invisible to another connection.
        QCOMPARE(zhRows(*other).size(), 1);
        transaction.commit();
    }
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(zhRows(*other), (QStringList{QStringLiteral("A1/现金"), QStringLiteral("B2/银行")}));
}

void SqliteConnectionTest::rowsAffectedAndInsertId()
{
    QCOMPARE(m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2')")), 1);
    // The fixture's row holds ID 1, so the first new row gets 2.
    QCOMPARE(m_db->lastInsertId(), 2);
    QCOMPARE(m_db->execute(QStringLiteral("UPDATE ZH SET MC = 'x'")), 2);
    QCOMPARE(m_db->execute(QStringLiteral("UPDATE ZH SET MC = 'x' WHERE BH = 'none'")), 0);
    // Statements that change no rows report none, whatever ran before them.
    m_db->execute(QStringLiteral("UPDATE ZH SET MC = 'y'"));
    // A bare count of changed rows would still report the 2 rows of the UPDATE just before; SELECT
    // and CREATE must report 0.
    QCOMPARE(m_db->execute(QStringLiteral("SELECT * FROM ZH")), 0);
    QCOMPARE(m_db->execute(QStringLiteral("CREATE TABLE T (X INTEGER)")), 0);
    // The trailing semicolon and spaces are accepted here, unlike a second statement.
    QCOMPARE(m_db->execute(QStringLiteral("DELETE FROM ZH;  ")), 2);
    // AUTOINCREMENT never hands out a deleted key again.
    m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('C3')"));
    // The deleted rows used IDs 1 and 2, so C3 gets 3.
    QCOMPARE(m_db->lastInsertId(), 3);
}

void SqliteConnectionTest::scriptRunsEveryStatement()
{
    // The script mixes a semicolon inside a string, a doubled quote, a comment before a statement,
    // a SELECT whose rows are dropped, and trailing blank space.
    m_db->executeScript(QStringLiteral(
        "-- catalogue\n"
        "CREATE TABLE HPLB (ID INTEGER PRIMARY KEY, MC VARCHAR(10));\n"
        "INSERT INTO HPLB VALUES (1, '原料; 辅料');\n"
        "/* the second row */ INSERT INTO HPLB VALUES (2, 'It''s');\n"
        "SELECT * FROM HPLB;\n"
        "\n  "));
    const RowSet rows = m_db->query(QStringLiteral("SELECT MC FROM HPLB ORDER BY ID"));
    QCOMPARE(rows.rows.size(), 2);
    QCOMPARE(rows.rows[0][0].toString(), QStringLiteral("原料; 辅料"));
    QCOMPARE(rows.rows[1][0].toString(), QStringLiteral("It's"));
}

void SqliteConnectionTest::scriptReportsFailingStatement_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("expected");

    QTest::newRow("constraint") << QStringLiteral("INSERT INTO ZH (BH) VALUES ('A1')")
                                << QStringLiteral("字段值重复：ZH.BH（UNIQUE constraint failed: ZH.BH）");
    QTest::newRow("syntax") << QStringLiteral("INSERT INTO ZH (BH) VALUE ('B3')")
                            << QStringLiteral("SQL 语句有语法错误（near \"VALUE\": syntax error）");
}

void SqliteConnectionTest::scriptReportsFailingStatement()
{
    QFETCH(QString, failing);
    QFETCH(QString, expected);

    // The failing statement sits between two good ones, so the test can see where the script
    // stops.
    const QString script = QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2');\n%1;\nINSERT INTO ZH (BH) VALUES ('C4');").arg(failing);
    const QString message = errorOf([&] {
        Transaction transaction(*m_db);
        m_db->executeScript(script);
        transaction.commit();
    });
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY2(message.contains(failing), qPrintable(message));
    // C4 is absent from the message because the script stops at the failure. The rollback then
    // removes B2 as well.
    QVERIFY2(!message.contains(QStringLiteral("C4")), qPrintable(message));
    QCOMPARE(zhRows(*m_db), QStringList{QStringLiteral("A1/现金")});
}

void SqliteConnectionTest::backupIsConsistentCopy()
{
    m_db->execute(QStringLiteral("INSERT INTO ZH (BH, MC) VALUES ('B2', '银行')"));
    // A writer half-way through its transaction must not show in the copy.
    auto writer = m_data->open();
    writer->begin();
    writer->execute(QStringLiteral("INSERT INTO ZH (BH, MC) VALUES ('C3', '未提交')"));

    const QString copy = file(QStringLiteral("Backup/LmData.bak"));
    // backupTo does not create missing folders (see backupRefusesExistingFile), so the Backup
    // folder is made here.
    QVERIFY(QDir().mkpath(QFileInfo(copy).path()));
    m_db->backupTo(copy);
    // The commit comes only after the copy, so C3 still counts as uncommitted while backupTo runs.
    writer->commit();

    QCOMPARE(QFile::permissions(copy), kOwnerOnly);
    // Only the backup file is left in the folder, with no -wal or -shm beside it.
    QCOMPARE(QDir(QFileInfo(copy).path()).entryList(QDir::Files), QStringList{QStringLiteral("LmData.bak")});
    auto restored = openSqlite(copy);
    QCOMPARE(restored->integrityCheck(), QStringLiteral("ok"));
    QCOMPARE(zhRows(*restored), (QStringList{QStringLiteral("A1/现金"), QStringLiteral("B2/银行")}));
    // The restored copy opens in WAL mode, like the original.
    QCOMPARE(restored->query(QStringLiteral("PRAGMA journal_mode")).rows[0][0].toString(), QStringLiteral("wal"));
}

void SqliteConnectionTest::backupRefusesExistingFile()
{
    const QString copy = file(QStringLiteral("LmData.bak"));
    writeFile(copy, "an older backup");
    const QString message = errorOf([&] { m_db->backupTo(copy); });
    QCOMPARE(message, QStringLiteral("备份文件已存在：") + copy);
    QCOMPARE(fileBytes(copy), QByteArray("an older backup"));

    // Backing up onto the live database path is refused like any existing file, and its data stays
    // intact.
    const QString live = errorOf([&] { m_db->backupTo(m_db->path()); });
    QCOMPARE(live, QStringLiteral("备份文件已存在：") + m_db->path());
    QCOMPARE(zhRows(*m_db), QStringList{QStringLiteral("A1/现金")});

    // A missing folder makes backupTo fail with a cannot-create message rather than create the
    // folder.
    const QString noFolder = errorOf([&] { m_db->backupTo(file(QStringLiteral("missing/LmData.bak"))); });
    QVERIFY2(noFolder.startsWith(QStringLiteral("无法创建文件 ") + file(QStringLiteral("missing/LmData.bak"))),
             qPrintable(noFolder));
}

void SqliteConnectionTest::backupRefusedInsideTransaction()
{
    const QString copy = file(QStringLiteral("LmData.bak"));
    Transaction transaction(*m_db);
    m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2')"));
    // With a write pending in this transaction the backup is refused, and no file is created.
    QCOMPARE(errorOf([&] { m_db->backupTo(copy); }), QStringLiteral("事务进行中，不能备份"));
    QVERIFY(!QFile::exists(copy));
}

void SqliteConnectionTest::fileStateTellsMovedAndShrunkFiles_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("state");
    QTest::newRow("untouched") << "none" << int(SqlConnection::FileState::Sound);
    QTest::newRow("grown by a write") << "insert" << int(SqlConnection::FileState::Sound);
    QTest::newRow("deleted") << "delete" << int(SqlConnection::FileState::Moved);
    QTest::newRow("renamed") << "rename" << int(SqlConnection::FileState::Moved);
    QTest::newRow("replaced by a copy") << "replace" << int(SqlConnection::FileState::Moved);
    QTest::newRow("truncated") << "truncate" << int(SqlConnection::FileState::Shrunk);
    QTest::newRow("emptied") << "empty" << int(SqlConnection::FileState::Shrunk);
}

void SqliteConnectionTest::fileStateTellsMovedAndShrunkFiles()
{
    QFETCH(QString, change);
    QFETCH(int, state);
    const QString path = m_data->path();
    // Written back into the file, so that it has something to lose.
    m_db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const qint64 size = QFileInfo(path).size();
    if (change == QLatin1String("insert")) {
        // The inserted row can stay in the WAL, and the main file only grows, so the state stays
        // Sound.
        m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2')"));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("rename")) {
        QVERIFY(QFile::rename(path, file(QStringLiteral("moved.mdb"))));
    } else if (change == QLatin1String("replace")) {
        // After this the path is the same but the file is a new one, and this still counts as
        // Moved.
        QVERIFY(QFile::copy(path, file(QStringLiteral("copy.mdb"))));
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(file(QStringLiteral("copy.mdb")), path));
    } else if (change == QLatin1String("truncate") || change == QLatin1String("empty")) {
        // Half the checkpointed size counts as shrunk, and so does zero.
        QVERIFY(QFile::resize(path, change == QLatin1String("empty") ? 0 : size / 2));
    }
    QCOMPARE(int(m_db->fileState()), state);
}

void SqliteConnectionTest::fileFailuresAreMarked()
{
    // A connection that cannot write, as one opened on a read-only file is.
    OpenOptions readOnly;
    readOnly.readOnly = true;
    const std::unique_ptr<SqlConnection> reader = m_data->open(readOnly);
    try {
        reader->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('B2')"));
        QFAIL("a read-only connection wrote");
    } catch (const SqlError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("数据库只能读，不能写入")), qPrintable(e.message()));
        // Refusing to write to a read-only database is reported as a fault of the file.
        QVERIFY(e.fileFault());
    }
    try {
        m_db->execute(QStringLiteral("INSERT INTO ZH (BH) VALUES ('A1')"));
        QFAIL("a duplicate was written");
    } catch (const SqlError &e) {
        // A constraint failure is about the data and is not a file fault.
        QVERIFY(!e.fileFault());
    }
}

void SqliteConnectionTest::readOnlyJournalsAreWritableAgain()
{
    // As a connection leaves them that opened the database while its file was read-only.
    for (const char *suffix : {"-wal", "-shm"})
        QVERIFY(QFile::setPermissions(m_data->path() + QLatin1String(suffix), QFileDevice::ReadOwner));
    const auto reader = m_data->open();
    for (const char *suffix : {"-wal", "-shm"})
        QCOMPARE(QFile::permissions(m_data->path() + QLatin1String(suffix)) & kOwnerOnly, kOwnerOnly);
}

QTEST_GUILESS_MAIN(SqliteConnectionTest)
#include "tst_sqlite_connection.moc"
