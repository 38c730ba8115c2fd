/*
 * Checks how a connection describes the columns of queries, tables and views, how it binds values
 * and reads them back, and how the PINYIN collation orders text. One database is built from
 * kSchema when the test object is made, and initTestCase opens the shared connection on it.
 * initTestCase also runs one wide query, whose columns the columnDescriptions rows and
 * tableColumnsFollowDeclaration look up. Tests that write do so inside a Transaction that is never
 * committed, so their changes are rolled back and each data row starts from the same schema.
 */
#include "TemporaryDatabase.h"

#include "platform/testing/ErrorText.h"
#include "server/engine/SqlEngine.h"

#include <QTest>

using namespace lm;
using namespace lm::testing;

// Lets FieldType serve as a QTest data column for addColumn and QFETCH.
Q_DECLARE_METATYPE(lm::FieldType)

namespace {

// HP has one column for each declared type the description rules map, and two rows whose
// AUTOINCREMENT keys are 1 and 2. LB stays empty, so its joined columns are null in both rows. vHP
// passes HP's BH through a view.
const char *const kSchema = R"(
CREATE TABLE HP (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  BH VARCHAR(20) NOT NULL COLLATE NOCASE,
  MC VARCHAR(40) COLLATE NOCASE,
  BZ TEXT,
  SL INTEGER NOT NULL DEFAULT 0,
  XH SMALLINT,
  BIG BIGINT,
  ZT BOOLEAN NOT NULL DEFAULT 0,
  JE DOUBLE,
  DJ REAL,
  ZK FLOAT,
  RQ DATE,
  SJ DATETIME,
  ZP BLOB,
  QT NUMERIC
);
CREATE TABLE LB (ID INTEGER PRIMARY KEY, MC VARCHAR(10));
CREATE VIEW vHP AS SELECT ID, BH FROM HP;
INSERT INTO HP (BH, MC, SL, JE) VALUES ('A1', '钢板', 3, 1.5);
INSERT INTO HP (BH, MC, SL, JE) VALUES ('B22', '不锈钢管', 4, 2);
)";

} // namespace

// initTestCase runs once before the test slots and cleanupTestCase once after them, so every slot
// shares m_db and m_described.
class SqliteResultsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void columnDescriptions_data();
    void columnDescriptions();
    void tableColumnsFollowDeclaration();
    void tableNamesListTablesOnly();
    void parameterBinding_data();
    void parameterBinding();
    void namedParameters();
    void pinyinOrder();
    void pinyinComparison_data();
    void pinyinComparison();

private:
    TemporaryDatabase m_data{kSchema};
    std::unique_ptr<SqlConnection> m_db;
    // Column descriptions of the query in initTestCase, read by the data-driven checks without
    // running the query again.
    RowSet m_described;
};

void SqliteResultsTest::initTestCase()
{
    m_db = m_data.open();
    // H.* gives the declared columns. LBID is a declared INTEGER whose values are all null, and
    // vBH is reached through the view. The c-prefixed columns are expressions with no declared
    // type, described from their values. cText's longest value, 'B22-不锈钢管', is 3 + 1 + 4 = 8
    // characters, which is the expected size of 8.
    m_described = m_db->query(QStringLiteral(
        "SELECT H.*, L.ID AS LBID, V.BH AS vBH, H.SL * 2 AS cSL, H.SL * H.JE AS cJE, H.BH || '-' || H.MC AS cText,"
        " NULL AS cNull, max(H.ID) OVER () AS cMax, CAST(H.BH AS BLOB) AS cBlob, 1 AS cOne"
        " FROM HP H LEFT JOIN LB L ON L.ID = H.ID LEFT JOIN vHP V ON V.ID = H.ID ORDER BY H.ID"));
    // Both rows must be present, because the value-based descriptions depend on them.
    QCOMPARE(m_described.rows.size(), 2);
}

void SqliteResultsTest::cleanupTestCase()
{
    m_db.reset();
}

void SqliteResultsTest::columnDescriptions_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("declaredType");
    QTest::addColumn<FieldType>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("nullable");

    // AUTOINCREMENT turns the key into AutoInc. Without NOT NULL it is still reported as nullable.
    QTest::newRow("autonumber key") << "ID" << "INTEGER" << FieldType::AutoInc << 0 << true;
    QTest::newRow("required code") << "BH" << "VARCHAR(20)" << FieldType::String << 20 << false;
    QTest::newRow("name") << "MC" << "VARCHAR(40)" << FieldType::String << 40 << true;
    QTest::newRow("memo") << "BZ" << "TEXT" << FieldType::Memo << 0 << true;
    QTest::newRow("integer") << "SL" << "INTEGER" << FieldType::Integer << 0 << false;
    QTest::newRow("small integer") << "XH" << "SMALLINT" << FieldType::Integer << 0 << true;
    // Only BIGINT gives LargeInt; INTEGER and SMALLINT both give Integer.
    QTest::newRow("large integer") << "BIG" << "BIGINT" << FieldType::LargeInt << 0 << true;
    QTest::newRow("yes/no") << "ZT" << "BOOLEAN" << FieldType::Boolean << 0 << false;
    QTest::newRow("double") << "JE" << "DOUBLE" << FieldType::Float << 0 << true;
    QTest::newRow("real") << "DJ" << "REAL" << FieldType::Float << 0 << true;
    QTest::newRow("float") << "ZK" << "FLOAT" << FieldType::Float << 0 << true;
    QTest::newRow("date") << "RQ" << "DATE" << FieldType::Date << 0 << true;
    QTest::newRow("date-time") << "SJ" << "DATETIME" << FieldType::DateTime << 0 << true;
    QTest::newRow("blob") << "ZP" << "BLOB" << FieldType::Blob << 0 << true;
    // A type of no known meaning, all null here: typed by its values like an expression.
    QTest::newRow("unknown declared type") << "QT" << "NUMERIC" << FieldType::String << 0 << true;
    // An INTEGER PRIMARY KEY without AUTOINCREMENT stays a plain Integer.
    QTest::newRow("plain integer key of a joined table") << "LBID" << "INTEGER" << FieldType::Integer << 0 << true;
    // The view keeps BH's size of 20 and its NOT NULL.
    QTest::newRow("column through a view") << "vBH" << "VARCHAR(20)" << FieldType::String << 20 << false;
    // Integer expressions become LargeInt, not Integer: here SL * 2 gives 6 and 8.
    QTest::newRow("integer expression") << "cSL" << "" << FieldType::LargeInt << 0 << true;
    // SL * JE gives 3 * 1.5 = 4.5 and 4 * 2 = 8, both real, so the column is Float.
    QTest::newRow("mixed numeric expression") << "cJE" << "" << FieldType::Float << 0 << true;
    QTest::newRow("text expression, longest value") << "cText" << "" << FieldType::String << 8 << true;
    QTest::newRow("null expression") << "cNull" << "" << FieldType::String << 0 << true;
    QTest::newRow("aggregate") << "cMax" << "" << FieldType::LargeInt << 0 << true;
    QTest::newRow("blob expression") << "cBlob" << "" << FieldType::Blob << 0 << true;
    QTest::newRow("constant") << "cOne" << "" << FieldType::LargeInt << 0 << true;
}

void SqliteResultsTest::columnDescriptions()
{
    QFETCH(QString, column);
    QFETCH(QString, declaredType);
    QFETCH(FieldType, type);
    QFETCH(int, size);
    QFETCH(bool, nullable);

    const int index = m_described.columnIndex(column);
    QVERIFY(index >= 0);
    const ColumnInfo &info = m_described.columns[index];
    QCOMPARE(info.name, column);
    QCOMPARE(info.declaredType, declaredType);
    // Types are compared through fieldTypeName, so a mismatch shows up as two names.
    QCOMPARE(fieldTypeName(info.type), fieldTypeName(type));
    QCOMPARE(info.size, size);
    QCOMPARE(info.nullable, nullable);
    // No column here is expected to be read-only, expressions included.
    QVERIFY(!info.readOnly);
}

void SqliteResultsTest::tableColumnsFollowDeclaration()
{
    // The lower-case name still finds HP.
    const QList<ColumnInfo> columns = m_db->tableColumns(QStringLiteral("hp"));
    QStringList names;
    for (const ColumnInfo &column : columns) {
        names.append(column.name);
        // The same description a query gives, apart from what only values could tell.
        if (column.name == QLatin1String("QT"))
            continue;
        // The table's column names are the ones H.* gives in the query, so each one is found in
        // m_described.
        const ColumnInfo &queried = m_described.columns[m_described.columnIndex(column.name)];
        QCOMPARE(column.declaredType, queried.declaredType);
        QCOMPARE(fieldTypeName(column.type), fieldTypeName(queried.type));
        QCOMPARE(column.size, queried.size);
        QCOMPARE(column.nullable, queried.nullable);
    }
    QCOMPARE(names.join(QLatin1Char(',')), QStringLiteral("ID,BH,MC,BZ,SL,XH,BIG,ZT,JE,DJ,ZK,RQ,SJ,ZP,QT"));

    const QList<ColumnInfo> view = m_db->tableColumns(QStringLiteral("vHP"));
    QCOMPARE(view.size(), 2);
    // The view's second column keeps BH's description: String of size 20.
    QCOMPARE(fieldTypeName(view[1].type), fieldTypeName(FieldType::String));
    QCOMPARE(view[1].size, 20);

    QVERIFY(m_db->tableColumns(QStringLiteral("NoSuchTable")).isEmpty());
    // A name carrying a quote and a comment marker gives an empty list, the same as an unknown
    // table.
    QVERIFY(m_db->tableColumns(QStringLiteral("HP') --")).isEmpty());
}

void SqliteResultsTest::tableNamesListTablesOnly()
{
    // The schema's tables only: neither views nor sqlite_sequence (the engine's record of
    // AUTOINCREMENT keys).
    QCOMPARE(m_db->tableNames(), (QStringList{QStringLiteral("HP"), QStringLiteral("LB")}));
}

void SqliteResultsTest::parameterBinding_data()
{
    QTest::addColumn<QVariant>("param");
    QTest::addColumn<QString>("storedAs");
    QTest::addColumn<QVariant>("readBack");

    // Holds a zero byte, a 0xff byte and a quote, all of which must survive the round trip
    // unchanged.
    const QByteArray bytes("\x00\x01\xff'", 4);
    QTest::newRow("null") << QVariant() << "null" << QVariant();
    // A typed nullptr binds as SQL null, the same as an empty QVariant.
    QTest::newRow("typed null") << QVariant::fromValue(nullptr) << "null" << QVariant();
    // Integers are always read back as qint64, whatever width they were bound with.
    QTest::newRow("int") << QVariant(42) << "integer" << QVariant(qint64(42));
    QTest::newRow("negative int64") << QVariant(qint64(-5000000000)) << "integer" << QVariant(qint64(-5000000000));
    // Booleans are stored as the integers 1 and 0.
    QTest::newRow("true") << QVariant(true) << "integer" << QVariant(qint64(1));
    QTest::newRow("false") << QVariant(false) << "integer" << QVariant(qint64(0));
    QTest::newRow("double") << QVariant(1234.5678) << "real" << QVariant(1234.5678);
    QTest::newRow("text with quotes") << QVariant(QStringLiteral("O'Brien \"张\"; --"))
                                      << "text" << QVariant(QStringLiteral("O'Brien \"张\"; --"));
    // A null QString binds as text, not as SQL null.
    QTest::newRow("empty text") << QVariant(QString()) << "text" << QVariant(QString());
    QTest::newRow("date") << QVariant(QDate(2024, 3, 14)) << "text" << QVariant(QStringLiteral("2024-03-14"));
    // Milliseconds are dropped: 13:05:09.700 is stored as "2024-03-14 13:05:09".
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 14), QTime(13, 5, 9, 700)))
                               << "text" << QVariant(QStringLiteral("2024-03-14 13:05:09"));
    // A date-time at midnight is stored as the date alone.
    QTest::newRow("date-time at midnight") << QVariant(QDateTime(QDate(2024, 3, 14), QTime(0, 0)))
                                           << "text" << QVariant(QStringLiteral("2024-03-14"));
    // The UTC time is stored shifted by eight hours, from 05:00 to 13:00, with no zone suffix.
    QTest::newRow("date-time in UTC") << QVariant(QDateTime(QDate(2024, 3, 14), QTime(5, 0), Qt::UTC))
                                      << "text" << QVariant(QStringLiteral("2024-03-14 13:00:00"));
    // An invalid QDate binds as null.
    QTest::newRow("invalid date") << QVariant(QDate()) << "null" << QVariant();
    QTest::newRow("blob") << QVariant(bytes) << "blob" << QVariant(bytes);
}

void SqliteResultsTest::parameterBinding()
{
    QFETCH(QVariant, param);
    QFETCH(QString, storedAs);
    QFETCH(QVariant, readBack);

    // Never committed, so table P is gone again when this row ends and the next row can create it.
    Transaction scratch(*m_db);
    m_db->execute(QStringLiteral("CREATE TABLE P (V)"));
    m_db->execute(QStringLiteral("INSERT INTO P (V) VALUES (?)"), {param});
    // The same value, bound once more in the condition, must equal the stored one.
    const RowSet result = m_db->query(QStringLiteral("SELECT V, typeof(V), V = ? FROM P"), {param});
    const Row &row = result.rows.value(0);
    QCOMPARE(row.value(1).toString(), storedAs);
    QCOMPARE(row.value(0).typeId(), readBack.typeId());
    QCOMPARE(row.value(0), readBack);
    // Null rows are skipped, because NULL = NULL gives null, not 1.
    if (readBack.isValid())
        QCOMPARE(row.value(2), QVariant(qint64(1))); // the same value binds the same way in a condition
}

void SqliteResultsTest::namedParameters()
{
    // Both :bh and :BH take the value given for "BH". 'b22' matches B22 because BH is COLLATE
    // NOCASE; MC does not match. The text '1' makes the CASE condition true.
    const QString sql = QStringLiteral(
        "SELECT BH, CASE WHEN :XZBZ THEN '是' ELSE '否' END AS aXZBZ FROM HP WHERE BH = :bh OR MC = :BH ORDER BY ID");
    // Names match without regard to case; values the statement does not use are ignored.
    const QVariantMap params{{QStringLiteral("XZBZ"), QStringLiteral("1")},
                             {QStringLiteral("BH"), QStringLiteral("b22")},
                             {QStringLiteral("unused"), 5}};
    const RowSet rows = m_db->query(sql, params);
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows[0][0].toString(), QStringLiteral("B22"));
    QCOMPARE(rows.rows[0][1].toString(), QStringLiteral("是"));

    Transaction scratch(*m_db);
    // The returned count is the number of rows changed; 'a1' finds A1 through NOCASE.
    QCOMPARE(m_db->execute(QStringLiteral("UPDATE HP SET BZ = :bz WHERE BH = :bh"),
                           QVariantMap{{QStringLiteral("bz"), QStringLiteral("备注")}, {QStringLiteral("bh"), QStringLiteral("a1")}}),
             1);
    QCOMPARE(m_db->query(QStringLiteral("SELECT BZ FROM HP WHERE ID = 1")).rows[0][0].toString(), QStringLiteral("备注"));

    // The first parameter that has no value, :XZBZ, is named. The message is followed by a newline
    // and the statement text.
    const QString missing = errorOf([&] { m_db->query(sql, QVariantMap{{QStringLiteral("bh"), 1}}); });
    QVERIFY2(missing.startsWith(QStringLiteral("缺少参数 :XZBZ 的值\n")), qPrintable(missing));
    // A statement with positional ? cannot be given a map of values. The error is followed by the
    // SQL itself.
    const QString positional = errorOf([&] { m_db->query(QStringLiteral("SELECT ?"), QVariantMap()); });
    QCOMPARE(positional, QStringLiteral("语句的参数是按位置的（?），不能按名称给出\nSELECT ?"));
}

void SqliteResultsTest::pinyinOrder()
{
    // Rolled back at the end of the test, so table N never reaches the other tests.
    Transaction scratch(*m_db);
    m_db->execute(QStringLiteral("CREATE TABLE N (MC VARCHAR(10))"));
    const QStringList names{QStringLiteral("赵"), QStringLiteral("bob"), QStringLiteral("张三"), QStringLiteral("阿"),
                            QStringLiteral("Carol"), QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"),
                            QStringLiteral("alice"), QStringLiteral("10号"), QStringLiteral("重庆")};
    for (const QString &name : names)
        m_db->execute(QStringLiteral("INSERT INTO N VALUES (?)"), {name});
    // A NULL row, to show where nulls fall in the order.
    m_db->execute(QStringLiteral("INSERT INTO N VALUES (NULL)"));

    QStringList ordered;
    for (const Row &row : m_db->query(QStringLiteral("SELECT MC FROM N ORDER BY MC COLLATE PINYIN")).rows)
        ordered.append(row[0].isValid() ? row[0].toString() : QStringLiteral("<null>"));
    // Nulls first, then digits and Latin letters without case, then Chinese by pinyin
    // (a, chong, li, wang, zhang, zhang san, zhao).
    QCOMPARE(ordered.join(QLatin1Char(' ')), QStringLiteral("<null> 10号 alice bob Carol 阿 重庆 李 王 张 张三 赵"));
}

void SqliteResultsTest::pinyinComparison_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");

    QTest::newRow("ASCII case ignored") << "Abc" << "aBC" << 0;
    QTest::newRow("ASCII letters") << "abc" << "ABD" << -1;
    QTest::newRow("same text") << "钢板" << "钢板" << 0;
    QTest::newRow("same pinyin, other character") << "阿" << "啊" << -1;
    // zhang sorts after li, so the expected result is 1.
    QTest::newRow("pinyin before code point") << "张" << "李" << 1;
    QTest::newRow("Latin before Chinese") << "Zed" << "阿" << -1;
    // Case is ignored only for ASCII: the full-width letter still sorts after A.
    QTest::newRow("full-width letter differs") << "Ａ" << "A" << 1;
    QTest::newRow("tone mark before plain letter, as in pinyin") << "é" << "e" << -1;
}

void SqliteResultsTest::pinyinComparison()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);

    // ?1 and ?2 bind each value once and use it twice. The second CASE swaps the operands, so an
    // order that is consistent gives -order there.
    const RowSet result = m_db->query(QStringLiteral(
        "SELECT CASE WHEN ?1 < ?2 COLLATE PINYIN THEN -1 WHEN ?1 = ?2 COLLATE PINYIN THEN 0 ELSE 1 END,"
        " CASE WHEN ?2 < ?1 COLLATE PINYIN THEN -1 WHEN ?2 = ?1 COLLATE PINYIN THEN 0 ELSE 1 END"),
        {left, right});
    QCOMPARE(result.rows[0][0].toInt(), order);
    QCOMPARE(result.rows[0][1].toInt(), -order);
}

QTEST_GUILESS_MAIN(SqliteResultsTest)
#include "tst_sqlite_results.moc"
