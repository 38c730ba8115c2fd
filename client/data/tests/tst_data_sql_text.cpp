/*
 * Checks the SqlText helpers in two ways: by comparing the SQL text they build, and by running
 * that text against a scratch in-memory SQLite table. The second check shows that each literal
 * reads back as the same value and stays a single value inside a condition. Data-driven slots take
 * their rows from the matching _data function, and the refusal slots expect DataError. Every check
 * that touches the database builds its own Scratch, so no rows or changes carry over from one test
 * to the next.
 */
#include "client/data/SqlText.h"
#include "platform/core/Errors.h"

#include <QTest>
#include <sqlite3.h>

using namespace lm;

namespace {

// A scratch SQLite database: the literals must mean to the engine what they say.
class Scratch
{
public:
    // The four rows give the tests something to hit: ID 2 holds an apostrophe and an underscore,
    // ID 3 stores the injection text as plain data, ID 4 holds non-Latin text and a NULL RQ, and
    // RQ mixes a bare date with a date-time on the same day.
    Scratch()
    {
        sqlite3_open(":memory:", &m_db);
        exec("create table T (ID integer, MC text collate nocase, RQ text)");
        exec("insert into T values (1, 'apple', '2024-03-14'), (2, 'o''k_x', '2024-03-14 10:00:00'),"
             " (3, 'x'' or ''1''=''1', '2024-03-15'), (4, '张三', NULL)");
    }
    ~Scratch() { sqlite3_close(m_db); }

    // A failing statement marks the running test as failed through QCOMPARE, which returns from
    // this function.
    void exec(const char *sql) { QCOMPARE(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK); }

    // The single value of a select, as text; null gives a null QString.
    QString value(const QString &select)
    {
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = select.toUtf8();
        // A statement that does not compile comes back as "<error: ...>" text instead of throwing,
        // so the comparison that follows fails and prints the SQLite message.
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
            return QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
        QString result;
        // Only the first column of the first row is read; no row or a NULL value leaves result a
        // null QString, which is how the concat test sees NULL.
        if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return result;
    }

private:
    // Opened by the constructor and closed by the destructor.
    sqlite3 *m_db = nullptr;
};

} // namespace

class SqlTextTest : public QObject
{
    Q_OBJECT

private slots:
    void quote_data();
    void quote();
    void quoteRefusesNul();
    void literal_data();
    void literal();
    void literalRefuses();
    void dateLiterals_data();
    void dateLiterals();
    void dateTextMustBeADate_data();
    void dateTextMustBeADate();
    void limitClause();
    void like_data();
    void like();
    void inList_data();
    void inList();
    void concat();
};

void SqlTextTest::quote_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "abc" << "'abc'";
    QTest::newRow("apostrophe") << "it's" << "'it''s'";
    QTest::newRow("injection") << "x' or '1'='1" << "'x'' or ''1''=''1'";
    QTest::newRow("only quotes") << "''" << "''''''";
    QTest::newRow("empty") << "" << "''";
    QTest::newRow("null text") << QString() << "''";
    QTest::newRow("Chinese") << "费用开支" << "'费用开支'";
    QTest::newRow("backslash stays") << "a\\'b" << "'a\\''b'";
    QTest::newRow("statement end inside") << "a'; delete from T; --" << "'a''; delete from T; --'";
}

void SqlTextTest::quote()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    QCOMPARE(SqlText::quote(text), quoted);

    Scratch db;
    // The engine reads the literal back as exactly the text ...
    QCOMPARE(db.value(QStringLiteral("select ") + SqlText::quote(text)), text.isNull() ? QString("") : text);
    // ... and as one value inside a condition, never as SQL.
    const QString matches = db.value(QStringLiteral("select count(*) from T where MC = ") + SqlText::quote(text));
    // Only ID 3 stores exactly this text, so the count is 1; if the quotes had broken out, "or
    // '1'='1'" would hold for every row and give 4.
    QCOMPARE(matches, text == QStringLiteral("x' or '1'='1") ? QStringLiteral("1") : QStringLiteral("0"));
    // Still four rows: text such as "; delete from T; --" stayed inside the literal and never ran.
    QCOMPARE(db.value(QStringLiteral("select count(*) from T")), QStringLiteral("4"));
}

void SqlTextTest::quoteRefusesNul()
{
    // The NUL comes before the quote and the condition, and quote must refuse the whole text with
    // DataError instead of returning a literal.
    QVERIFY_THROWS_EXCEPTION(DataError, SqlText::quote(QStringLiteral("a") + QChar(u'\0') + QStringLiteral("' or 1=1")));
}

void SqlTextTest::literal_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("sql");
    QTest::newRow("null") << QVariant() << "NULL";
    QTest::newRow("null of a type") << QVariant::fromValue(nullptr) << "NULL";
    QTest::newRow("text") << QVariant(QStringLiteral("x' or '1'='1")) << "'x'' or ''1''=''1'";
    QTest::newRow("empty text") << QVariant(QString("")) << "''";
    QTest::newRow("integer") << QVariant(qint64(2008080001)) << "2008080001";
    QTest::newRow("negative int") << QVariant(-1) << "-1";
    QTest::newRow("float") << QVariant(29.25) << "29.25";
    // 0.1 + 0.2 is not exactly 0.3 as a double, so the expected text carries all 17 significant
    // digits needed to read back the same value.
    QTest::newRow("float 0.1+0.2 exact") << QVariant(0.1 + 0.2) << "0.30000000000000004";
    QTest::newRow("true") << QVariant(true) << "1";
    QTest::newRow("false") << QVariant(false) << "0";
    QTest::newRow("date") << QVariant(QDate(2024, 3, 14)) << "'2024-03-14'";
    // A midnight date-time is written as the bare date, the form RQ uses for dates without a time.
    QTest::newRow("date-time at midnight") << QVariant(QDateTime(QDate(2024, 3, 14), QTime(0, 0))) << "'2024-03-14'";
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2024, 3, 14), QTime(10, 0))) << "'2024-03-14 10:00:00'";
}

void SqlTextTest::literal()
{
    QFETCH(QVariant, value);
    QFETCH(QString, sql);
    QCOMPARE(SqlText::literal(value), sql);
}

void SqlTextTest::literalRefuses()
{
    // Blobs, NaN and an invalid date have no literal form here and must raise DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, SqlText::literal(QVariant(QByteArray("blob"))));
    QVERIFY_THROWS_EXCEPTION(DataError, SqlText::literal(QVariant(qQNaN())));
    QVERIFY_THROWS_EXCEPTION(DataError, SqlText::literal(QVariant(QDate())));
}

void SqlTextTest::dateLiterals_data()
{
    // For the first row: '2024-03-14 10:00:00' sorts after '2024-03-14' as text because it is
    // longer with the same start, so "<=" counts only ID 1, and ID 4's NULL never compares true.
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("count");
    // Dates stored as text: a date-time at midnight is the date itself, later times sort after it.
    QTest::newRow("up to a date leaves out later times that day")
        << "RQ <= " + SqlText::dateLiteral(QDate(2024, 3, 14)) << "1";
    // The count of 1 holds only if "2024-3-15" comes out padded as '2024-03-15', the text stored
    // in ID 3.
    QTest::newRow("date text")
        << "RQ = " + SqlText::dateLiteral(QStringLiteral("2024-3-15")) << "1";
    QTest::newRow("midnight equals the date")
        << "RQ = " + SqlText::dateTimeLiteral(QDateTime(QDate(2024, 3, 14), QTime(0, 0))) << "1";
    // '2024-03-14 12:00:00' sorts after ID 1 and ID 2 but before '2024-03-15', giving 2.
    QTest::newRow("up to a moment")
        << "RQ <= " + SqlText::dateTimeLiteral(QDateTime(QDate(2024, 3, 14), QTime(12, 0))) << "2";
}

void SqlTextTest::dateLiterals()
{
    QFETCH(QString, condition);
    QFETCH(QString, count);
    Scratch db;
    QCOMPARE(db.value("select count(*) from T where " + condition), count);
}

void SqlTextTest::dateTextMustBeADate_data()
{
    QTest::addColumn<QString>("text");
    // Each text must raise DataError: the quote break-out, a day that February 2023 does not have,
    // the empty text, and a date wrapped in # marks.
    QTest::newRow("injection") << "2024-01-01' or '1'='1";
    QTest::newRow("no such day") << "2023-02-29";
    QTest::newRow("empty") << "";
    QTest::newRow("hash-delimited date") << "#2024-01-01#";
}

void SqlTextTest::dateTextMustBeADate()
{
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(DataError, SqlText::dateLiteral(text));
}

void SqlTextTest::limitClause()
{
    QCOMPARE(SqlText::limit(1), QStringLiteral("LIMIT 1"));
    QVERIFY_THROWS_EXCEPTION(DataError, SqlText::limit(-1));
    Scratch db;
    // Ordered by ID descending, LIMIT 1 leaves only ID 4.
    QCOMPARE(db.value("select MC from T order by ID desc " + SqlText::limit(1)), QStringLiteral("张三"));
}

void SqlTextTest::like_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("count");
    QTest::newRow("prefix") << "ap%" << "MC LIKE 'ap%'" << "1";
    // "%k_%" needs a k followed by at least one character, which only ID 2's "o'k_x" has; the
    // pattern's own _ stays a wildcard.
    QTest::newRow("typed wildcard kept") << "%k_%" << "MC LIKE '%k_%'" << "1";
    // "o'k__" is five characters, the same length as "o'k_x".
    QTest::newRow("underscore matches one character") << "o'k__" << "MC LIKE 'o''k__'" << "1";
    // The pattern matches only text ending in that phrase, which is ID 3; if the quotes had broken
    // out, the count would be 4.
    QTest::newRow("injection stays a pattern") << "%' or '1'='1" << "MC LIKE '%'' or ''1''=''1'" << "1";
    QTest::newRow("Chinese") << "张%" << "MC LIKE '张%'" << "1";
}

void SqlTextTest::like()
{
    QFETCH(QString, pattern);
    QFETCH(QString, sql);
    QFETCH(QString, count);
    QCOMPARE(SqlText::like(QStringLiteral("MC"), pattern), sql);
    Scratch db;
    QCOMPARE(db.value("select count(*) from T where " + sql), count);
}

void SqlTextTest::inList_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("count");
    // apple is ID 1 and the injection text is ID 3, giving 2.
    QTest::newRow("texts") << SqlText::inList(QStringLiteral("MC"), {QStringLiteral("apple"), QStringLiteral("x' or '1'='1")})
                           << "MC IN ('apple','x'' or ''1''=''1')" << "2";
    // An empty list becomes the always-false 1=0, which keeps the WHERE clause valid.
    QTest::newRow("no texts") << SqlText::inList(QStringLiteral("MC"), QStringList()) << "1=0" << "0";
    // 99 is not in T, so only IDs 1 and 3 count.
    QTest::newRow("numbers") << SqlText::inList(QStringLiteral("ID"), QList<qint64>{1, 3, 99}) << "ID IN (1,3,99)" << "2";
    QTest::newRow("no numbers") << SqlText::inList(QStringLiteral("ID"), QList<qint64>()) << "1=0" << "0";
}

void SqlTextTest::inList()
{
    QFETCH(QString, condition);
    QFETCH(QString, sql);
    QFETCH(QString, count);
    QCOMPARE(condition, sql);
    Scratch db;
    QCOMPARE(db.value("select count(*) from T where " + condition), count);
}

void SqlTextTest::concat()
{
    // The '-' is passed already quoted because concat joins its parts as given, as the expected
    // text shows.
    const QString expression = SqlText::concat({QStringLiteral("MC"), SqlText::quote(QStringLiteral("-")), QStringLiteral("RQ")});
    QCOMPARE(expression, QStringLiteral("MC || '-' || RQ"));
    Scratch db;
    QCOMPARE(db.value("select " + expression + " from T where ID = 1"), QStringLiteral("apple-2024-03-14"));
    // ID 4's RQ is NULL, and in SQLite || with NULL yields NULL.
    QCOMPARE(db.value("select " + expression + " from T where ID = 4"), QString()); // NULL stays NULL
}

// No QApplication is created; these tests need no widgets.
QTEST_APPLESS_MAIN(SqlTextTest)
#include "tst_data_sql_text.moc"
