// A cursor hands a query's rows over in packets, bounded by rows and by bytes, and leaves other
// connections free to write and checkpoint while it is open.
#include "TemporaryDatabase.h"

#include "server/engine/RowSetBuilder.h"
#include "server/engine/SqlEngine.h"

#include <QFile>
#include <QTest>

#include <optional>

using namespace lm;
using namespace lm::testing;

namespace {

// Ten rows, the I-th 116 + I bytes as a cursor counts them: ID and cReal 8 each, MC 100, cText I.
const char *const kSchema = R"(
BEGIN;
CREATE TABLE HP (ID INTEGER PRIMARY KEY, MC VARCHAR(100));
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n LIMIT 10)
  INSERT INTO HP SELECT x, printf('%.100c', 'x') FROM n;
COMMIT;
)";

const QString kSelect = QStringLiteral("SELECT ID, MC, ID * 1.5 AS cReal, substr('abcdefghij', 1, ID) AS cText FROM HP ORDER BY ID");

constexpr qint64 kNoByteLimit = 1LL << 40;

QStringList describe(const QList<ColumnInfo> &columns)
{
    QStringList result;
    for (const ColumnInfo &column : columns)
        result << QStringLiteral("%1:%2(%3)").arg(column.name, fieldTypeName(column.type)).arg(column.size);
    return result;
}

qint64 count(SqlConnection &db)
{
    return db.query(QStringLiteral("SELECT count(*) FROM HP")).rows[0][0].toLongLong();
}

// The packets a cursor hands over, and every row.
struct Packets
{
    QList<int> sizes;
    QList<Row> rows;
};

Packets readAll(SqlCursor &cursor, int maxRows, qint64 maxBytes)
{
    Packets packets;
    bool more = true;
    while (more) {
        RowSetBuilder builder;
        more = cursor.read(builder, maxRows, maxBytes);
        const QList<Row> rows = builder.takeRows();
        packets.sizes << int(rows.size());
        packets.rows << rows;
    }
    return packets;
}

// busy, WAL frames, frames copied into the database
QList<qint64> checkpoint(SqlConnection &db, const char *mode)
{
    const Row row = db.query(QStringLiteral("PRAGMA wal_checkpoint(%1)").arg(QLatin1String(mode))).rows.value(0);
    return {row.value(0).toLongLong(), row.value(1).toLongLong(), row.value(2).toLongLong()};
}

} // namespace

class SqliteCursorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsInPackets_data();
    void readsInPackets();
    void emptyResult();
    void sameQueryWhileCursorOpen();
    void cursorLeavesOtherConnectionsFree();
    void readOnlyConnectionWithoutWriter();

private:
    std::unique_ptr<SqlConnection> openReader() const;

    std::optional<TemporaryDatabase> m_data;
    std::unique_ptr<SqlConnection> m_db;
};

void SqliteCursorTest::init()
{
    m_data.emplace(kSchema);
    m_db = m_data->open();
}

void SqliteCursorTest::cleanup()
{
    m_db.reset();
    m_data.reset();
}

std::unique_ptr<SqlConnection> SqliteCursorTest::openReader() const
{
    OpenOptions options;
    options.readOnly = true;
    options.busyTimeoutMs = 100;
    return m_data->open(options);
}

void SqliteCursorTest::readsInPackets_data()
{
    QTest::addColumn<int>("maxRows");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<QList<int>>("sizes");

    QTest::newRow("by rows") << 4 << kNoByteLimit << QList<int>{4, 4, 2};
    QTest::newRow("rows to the last") << 5 << kNoByteLimit << QList<int>{5, 5};
    QTest::newRow("all at once") << 10000 << kNoByteLimit << QList<int>{10};
    // 117 + 118 < 300, and the third row takes the packet past it.
    QTest::newRow("by bytes") << 10000 << qint64(300) << QList<int>{3, 3, 3, 1};
    QTest::newRow("a row over the bytes") << 10000 << qint64(1) << QList<int>(10, 1);
    QTest::newRow("rows before bytes") << 2 << qint64(300) << QList<int>{2, 2, 2, 2, 2};
    QTest::newRow("no rows asked") << 0 << kNoByteLimit << QList<int>(10, 1);
}

void SqliteCursorTest::readsInPackets()
{
    QFETCH(int, maxRows);
    QFETCH(qint64, maxBytes);
    QFETCH(QList<int>, sizes);

    const RowSet all = m_db->query(kSelect);
    const std::unique_ptr<SqlCursor> cursor = m_db->openCursor(kSelect, {});
    const Packets packets = readAll(*cursor, maxRows, maxBytes);
    QCOMPARE(packets.sizes, sizes);
    QCOMPARE(packets.rows, all.rows);
    // Columns typed by their values describe every row read.
    QCOMPARE(describe(cursor->columns()), describe(all.columns));
    QCOMPARE(describe(all.columns).last(), QStringLiteral("cText:string(10)"));

    RowSetBuilder after;
    QVERIFY(!cursor->read(after, maxRows, maxBytes));
    QVERIFY(after.takeRows().isEmpty());
}

void SqliteCursorTest::emptyResult()
{
    const std::unique_ptr<SqlCursor> cursor = m_db->openCursor(QStringLiteral("SELECT ID, MC FROM HP WHERE ID > :N"),
                                                               {{QStringLiteral("N"), 10}});
    const QStringList columns{QStringLiteral("ID:integer(0)"), QStringLiteral("MC:string(100)")};
    QCOMPARE(describe(cursor->columns()), columns);
    QCOMPARE(readAll(*cursor, 50, kNoByteLimit).sizes, QList<int>{0});
    QCOMPARE(describe(cursor->columns()), columns);
}

void SqliteCursorTest::sameQueryWhileCursorOpen()
{
    // The open cursor keeps its statement; the same text runs beside it, then again after it.
    const RowSet all = m_db->query(kSelect);
    std::unique_ptr<SqlCursor> cursor = m_db->openCursor(kSelect, {});
    RowSetBuilder first;
    QVERIFY(cursor->read(first, 3, kNoByteLimit));
    QCOMPARE(m_db->query(kSelect), all);
    QList<Row> rows = first.takeRows();
    rows << readAll(*cursor, 3, kNoByteLimit).rows;
    QCOMPARE(rows, all.rows);
    cursor.reset();
    QCOMPARE(m_db->query(kSelect), all);
}

void SqliteCursorTest::cursorLeavesOtherConnectionsFree()
{
    OpenOptions shortWait;
    shortWait.busyTimeoutMs = 100;
    const std::unique_ptr<SqlConnection> writer = m_data->open(shortWait);
    const std::unique_ptr<SqlConnection> reader = openReader();
    const QString insert = QStringLiteral("INSERT INTO HP (ID, MC) VALUES (?, 'new')");

    std::unique_ptr<SqlCursor> cursor = reader->openCursor(QStringLiteral("SELECT ID FROM HP ORDER BY ID"), {});
    RowSetBuilder rows;
    QVERIFY(cursor->read(rows, 4, kNoByteLimit));

    // Writers do not wait for the cursor (their wait would end in "database is locked").
    writer->execute(insert, {11});
    {
        Transaction transaction(*writer);
        writer->execute(insert, {12});
        transaction.commit();
    }
    // A checkpoint does not wait either; it copies what the cursor's snapshot allows.
    const QList<qint64> partial = checkpoint(*writer, "PASSIVE");
    QCOMPARE(partial.value(0), 0);
    QVERIFY(partial.value(2) < partial.value(1));
    QCOMPARE(count(*openReader()), 12);

    // The cursor reads the rows as they were when it started, and so does everything else run
    // on its connection until it is done.
    QCOMPARE(count(*reader), 10);
    QVERIFY(!cursor->read(rows, 100, kNoByteLimit));
    QCOMPARE(rows.takeRows().size(), 10);
    QCOMPARE(count(*reader), 12);

    // Done, the cursor holds nothing back.
    cursor.reset();
    const QList<qint64> full = checkpoint(*writer, "TRUNCATE");
    QCOMPARE(full, (QList<qint64>{0, 0, 0}));
}

void SqliteCursorTest::readOnlyConnectionWithoutWriter()
{
    // The last connection gone, the WAL files are gone too.
    const QString path = m_db->path();
    m_db.reset();
    QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));

    const std::unique_ptr<SqlConnection> reader = openReader();
    const std::unique_ptr<SqlCursor> cursor = reader->openCursor(QStringLiteral("SELECT ID FROM HP ORDER BY ID"), {});
    RowSetBuilder rows;
    QVERIFY(cursor->read(rows, 5, kNoByteLimit));

    const std::unique_ptr<SqlConnection> writer = m_data->open();
    writer->execute(QStringLiteral("INSERT INTO HP (ID, MC) VALUES (11, 'new')"));
    QVERIFY(!cursor->read(rows, 100, kNoByteLimit));
    QCOMPARE(rows.takeRows().size(), 10);
    QCOMPARE(count(*reader), 11);
}

QTEST_GUILESS_MAIN(SqliteCursorTest)
#include "tst_sqlite_cursor.moc"
