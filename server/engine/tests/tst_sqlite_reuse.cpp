// A connection keeps its compiled statements and what it read of table columns. Whatever
// changes the schema, on this connection or another one, and whatever a failed or rolled-back
// statement leaves behind, a statement run again must give what a fresh one would.
#include "TemporaryDatabase.h"

#include "platform/testing/ErrorText.h"
#include "server/engine/RowSetBuilder.h"
#include "server/engine/SqlEngine.h"

#include <QTest>

#include <functional>
#include <optional>

using namespace lm;
using namespace lm::testing;

namespace {

const char *const kSchema = R"(
CREATE TABLE KH (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BH VARCHAR(4) NOT NULL COLLATE NOCASE,
  MC VARCHAR(6),
  UNIQUE (BH)
);
INSERT INTO KH (BH, MC) VALUES ('A1', '甲');
)";

const QString kSelect = QStringLiteral("SELECT * FROM KH ORDER BY ID");

QStringList names(const QList<ColumnInfo> &columns)
{
    QStringList result;
    for (const ColumnInfo &column : columns)
        result << column.name + QLatin1Char(':') + fieldTypeName(column.type);
    return result;
}

using Change = std::function<void(SqlConnection &self, SqlConnection &other)>;

} // namespace

Q_DECLARE_METATYPE(Change)

class SqliteReuseTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keptStatementsFollowSchemaChanges_data();
    void keptStatementsFollowSchemaChanges();
    void rolledBackChangeIsForgotten();
    void eachTransactionSeesItsSchema();
    void failedStatementRunsAgain();
    void manyStatementsTakeTurns();
    void streamedRowsAreTheQueriedRows();

private:
    std::optional<TemporaryDatabase> m_data;
    std::unique_ptr<SqlConnection> m_db;
    std::unique_ptr<SqlConnection> m_other;
};

void SqliteReuseTest::init()
{
    m_data.emplace(kSchema);
    m_db = m_data->open();
    m_other = m_data->open();
    // Compiled and remembered before any change.
    QCOMPARE(m_db->query(kSelect).columns.size(), 3);
    QCOMPARE(m_db->tableColumns(QStringLiteral("KH")).size(), 3);
}

void SqliteReuseTest::cleanup()
{
    m_other.reset();
    m_db.reset();
    m_data.reset();
}

void SqliteReuseTest::keptStatementsFollowSchemaChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("columns");

    const QStringList added = {"ID:autoinc", "BH:string", "MC:string", "SL:integer"};
    QTest::newRow("column added here") << Change([](SqlConnection &self, SqlConnection &) {
        self.execute(QStringLiteral("ALTER TABLE KH ADD COLUMN SL INTEGER"));
    }) << added;
    QTest::newRow("column added by another connection") << Change([](SqlConnection &, SqlConnection &other) {
        other.execute(QStringLiteral("ALTER TABLE KH ADD COLUMN SL INTEGER"));
    }) << added;
    QTest::newRow("table made again by another connection") << Change([](SqlConnection &, SqlConnection &other) {
        other.executeScript(QStringLiteral("DROP TABLE KH; CREATE TABLE KH (ID INTEGER, RQ DATE);"
                                           "INSERT INTO KH VALUES (1, '2008-08-30');"));
    }) << QStringList{"ID:integer", "RQ:date"};
    QTest::newRow("table made again in a script here") << Change([](SqlConnection &self, SqlConnection &) {
        self.executeScript(QStringLiteral("DROP TABLE KH; CREATE TABLE KH (ID INTEGER, RQ DATE);"
                                          "INSERT INTO KH VALUES (1, '2008-08-30');"));
    }) << QStringList{"ID:integer", "RQ:date"};
}

void SqliteReuseTest::keptStatementsFollowSchemaChanges()
{
    QFETCH(Change, change);
    QFETCH(QStringList, columns);

    change(*m_db, *m_other);
    const RowSet rows = m_db->query(kSelect);
    QCOMPARE(names(rows.columns), columns);
    QCOMPARE(rows.rows.value(0).size(), columns.size());
    QCOMPARE(names(m_db->tableColumns(QStringLiteral("KH"))), columns);
}

void SqliteReuseTest::rolledBackChangeIsForgotten()
{
    {
        Transaction transaction(*m_db);
        m_db->execute(QStringLiteral("ALTER TABLE KH ADD COLUMN SL INTEGER"));
        QCOMPARE(m_db->tableColumns(QStringLiteral("KH")).size(), 4);
    }
    // Another connection's change brings the schema to the version the rolled-back one had.
    m_other->execute(QStringLiteral("ALTER TABLE KH ADD COLUMN RQ DATE"));
    QCOMPARE(names(m_db->tableColumns(QStringLiteral("KH"))),
             (QStringList{"ID:autoinc", "BH:string", "MC:string", "RQ:date"}));
    QCOMPARE(names(m_db->query(kSelect).columns), (QStringList{"ID:autoinc", "BH:string", "MC:string", "RQ:date"}));
}

void SqliteReuseTest::eachTransactionSeesItsSchema()
{
    // A transaction that only read, then another connection's change, then a new transaction.
    m_db->execute(QStringLiteral("BEGIN"));
    QCOMPARE(m_db->tableColumns(QStringLiteral("KH")).size(), 3);
    m_db->execute(QStringLiteral("COMMIT"));
    m_other->execute(QStringLiteral("ALTER TABLE KH ADD COLUMN SL INTEGER"));
    m_db->execute(QStringLiteral("BEGIN"));
    QCOMPARE(m_db->tableColumns(QStringLiteral("KH")).size(), 4);

    // Inside a transaction that has read, the schema stays as it was read.
    m_other->execute(QStringLiteral("ALTER TABLE KH ADD COLUMN RQ DATE"));
    QCOMPARE(m_db->tableColumns(QStringLiteral("KH")).size(), 4);
    m_db->execute(QStringLiteral("COMMIT"));
    QCOMPARE(m_db->tableColumns(QStringLiteral("KH")).size(), 5);
}

void SqliteReuseTest::failedStatementRunsAgain()
{
    const QString insert = QStringLiteral("INSERT INTO KH (BH, MC) VALUES (?, ?)");
    QVERIFY(errorOf([&] { m_db->execute(insert, {QStringLiteral("a1"), QStringLiteral("乙")}); })
                .startsWith(QStringLiteral("字段值重复：KH.BH")));
    QCOMPARE(m_db->execute(insert, {QStringLiteral("B2"), QStringLiteral("乙")}), 1);
    QVERIFY(errorOf([&] { m_db->execute(insert, {QStringLiteral("C3")}); })
                .startsWith(QStringLiteral("语句需要 2 个参数")));
    QCOMPARE(m_db->execute(insert, {QStringLiteral("C3"), QVariant()}), 1);

    // A failure inside a transaction leaves it usable, and the writes before it are kept.
    Transaction transaction(*m_db);
    QCOMPARE(m_db->execute(insert, {QStringLiteral("D4"), QStringLiteral("丁")}), 1);
    QVERIFY(!errorOf([&] { m_db->execute(insert, {QStringLiteral("D4"), QStringLiteral("丁")}); }).isEmpty());
    transaction.commit();
    QCOMPARE(m_db->query(QStringLiteral("SELECT count(*) FROM KH")).rows[0][0].toLongLong(), 4);
    // Another connection can write: nothing kept holds a lock.
    QCOMPARE(m_other->execute(insert, {QStringLiteral("E5"), QVariant()}), 1);
}

void SqliteReuseTest::manyStatementsTakeTurns()
{
    // More different statements than a connection keeps, each run twice, in turns.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            const RowSet rows = m_db->query(QStringLiteral("SELECT %1 + ?, BH FROM KH").arg(i), {round});
            QCOMPARE(rows.rows.size(), 1);
            QCOMPARE(rows.rows[0][0].toLongLong(), i + round);
        }
    }
}

void SqliteReuseTest::streamedRowsAreTheQueriedRows()
{
    // Stored text that is not valid UTF-8, or starts with a byte order mark, reaches the
    // receiver as stored; columns without a declared type are typed by their values.
    const QString sql = QStringLiteral(
        "SELECT ID, BH, MC, CAST(x'e4b8ade69687' AS TEXT) AS cText, CAST(x'c3' AS TEXT) AS cBad,"
        " CAST(x'efbbbf41' AS TEXT) AS cMark, x'' AS cEmpty, '' AS cBlank, NULL AS cNull, 1.5 AS cReal,"
        " :N AS cParam FROM KH");
    const QVariantMap params{{QStringLiteral("N"), 7}};
    RowSetBuilder builder;
    RowSet streamed;
    streamed.columns = m_db->query(sql, params, builder);
    streamed.rows = builder.takeRows();
    const RowSet queried = m_db->query(sql, params);
    QCOMPARE(streamed, queried);
    QCOMPARE(queried.rows[0][3].toString(), QStringLiteral("中文"));
    QCOMPARE(queried.columns[3].size, 2);
    QCOMPARE(queried.rows[0][4].toString(), QString(QChar::ReplacementCharacter));
    QCOMPARE(queried.rows[0][5].toString(), QStringLiteral("A"));
    QCOMPARE(queried.rows[0][6].typeId(), QMetaType::QByteArray);
    QVERIFY(!queried.rows[0][6].toByteArray().isNull());
    QCOMPARE(fieldTypeName(queried.columns[9].type), fieldTypeName(FieldType::Float));
    QCOMPARE(queried.rows[0][10].toLongLong(), 7);
}

QTEST_GUILESS_MAIN(SqliteReuseTest)
#include "tst_sqlite_reuse.moc"
