/*
 * Checks that the PostgreSQL installation built from the SQLite account-set template matches it in
 * tables, columns and unique keys, and gives the same result or refusal for each write in a shared
 * case table. initTestCase always builds the SQLite template in a temporary directory. When
 * LM_TEST_PG names a cluster, it also installs a directory database, a template database, account
 * set 001 and a client role under a name unique to the process, and cleanupTestCase drops them
 * again. The cluster cases share one demo connection, and the last of them closes it and reopens
 * it around a reinstall. The name-derivation and script-conversion cases need no cluster.
 */
#include "platform/testing/ErrorText.h"
#include "schema/PostgresInstall.h"
#include "schema/SchemaBuilder.h"
#include "server/engine/PostgresEngine.h"
#include "server/engine/PostgresSchema.h"
#include "server/engine/SqlEngine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace lm;
using namespace lm::schema;
using namespace lm::testing;

// The account-set template on PostgreSQL against the SQLite one: the same tables, columns and
// keys, and writes that behave alike. The cases on the cluster skip without LM_TEST_PG.

namespace {

// Flattens a column into one line of the form "name TYPE type N size N", with " not null" added
// only for columns that refuse NULL, so a failed QCOMPARE of two lists points straight at the
// column that differs; the FieldType goes in as its number.
QString describe(const ColumnInfo &c)
{
    return QStringLiteral("%1 %2 type %3 size %4%5")
        .arg(c.name, c.declaredType)
        .arg(int(c.type))
        .arg(c.size)
        .arg(c.nullable ? QString() : QStringLiteral(" not null"));
}

// "Table(a, b)" for every unique key and primary key, sorted.
QStringList uniqueKeysOfSqlite(SqlConnection &db)
{
    QStringList keys;
    for (const QString &table : db.tableNames()) {
        const RowSet indexes = db.query(QStringLiteral(R"(SELECT name FROM pragma_index_list(?) WHERE "unique")"), {table});
        for (const Row &index : indexes.rows) {
            QStringList columns;
            // Ordering by seqno keeps the key's columns in declared order, so a two-column key
            // reads like "CGFK(ZBID, HH)".
            for (const Row &column : db.query(QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"),
                                              {index[0]}).rows)
                columns.append(column[0].toString());
            keys.append(table + QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
        }
        // An autonumber key is the rowid, which has no index of its own.
        for (const ColumnInfo &column : db.tableColumns(table))
            if (column.type == FieldType::AutoInc)
                keys.append(table + QLatin1Char('(') + column.name + QLatin1Char(')'));
    }
    // Sorted so the list does not depend on the order in which tables or indexes come back;
    // uniqueKeysOfPostgres sorts the same way so the two lists compare directly.
    keys.sort();
    return keys;
}

// The same from PostgreSQL's catalogue, named by the declared spellings in the comments.
QStringList uniqueKeysOfPostgres(SqlConnection &db)
{
    QStringList keys;
    // PostgreSQL folds unquoted names to lower case, so each table is named by its obj_description
    // and each key column by the first space-separated word of its col_description; unnest WITH
    // ORDINALITY walks indkey in key order, and indisunique also covers primary keys, restricted
    // to schema public.
    const RowSet rows = db.query(QStringLiteral(
        "SELECT obj_description(i.indrelid, 'pg_class'),"
        " (SELECT string_agg(split_part(col_description(i.indrelid, k.attnum::int), ' ', 1), ', ' ORDER BY k.ord)"
        "  FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord))"
        " FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid"
        " WHERE i.indisunique AND c.relnamespace = 'public'::regnamespace"));
    for (const Row &row : rows.rows)
        keys.append(row[0].toString() + QLatin1Char('(') + row[1].toString() + QLatin1Char(')'));
    keys.sort();
    return keys;
}

// What a statement leaves: the value the query reads after it, or "refused: " and the
// refusal without the engine's own message.
QString outcome(SqlConnection &db, const QString &setup, const QString &statement, const QString &select)
{
    // The transaction is never committed here, so it rolls back when this returns and every case
    // starts from the untouched account set.
    Transaction transaction(db);
    if (!setup.isEmpty())
        db.execute(setup);
    const QString error = errorOf([&] { db.execute(statement); });
    if (!error.isEmpty())
        return QStringLiteral("refused: ") + error.section(QStringLiteral("（"), 0, 0);
    const RowSet rows = db.query(select);
    // Only the first column of the first row counts, as text; "(no row)" marks an empty result so
    // that it cannot pass for an empty string.
    return rows.rows.isEmpty() ? QStringLiteral("(no row)") : rows.rows[0].value(0).toString();
}

} // namespace

// Qt Test runs these slots in declared order, and the cluster cases share m_postgres:
// clientWritesUsersButNeverReadsPasswords commits and then removes its row, and
// templateRebuiltWhenSchemaChanges, last, leaves the connection reopened for cleanupTestCase.
class PostgresSchemaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void accountSetDatabaseNames_data();
    void accountSetDatabaseNames();
    void accountSetDatabasesOnePerCode();
    void unknownConstructNamesItsLine_data();
    void unknownConstructNamesItsLine();

    void installationMade();
    void clientWritesUsersButNeverReadsPasswords();
    void sameTablesAndColumns();
    void sameUniqueKeys();
    void writesBehaveAlike_data();
    void writesBehaveAlike();
    void clientKeysMoveNumbering();
    void pinyinOrder();
    void templateRebuiltWhenSchemaChanges();

private:
    void openDemo();

    // Value of LM_TEST_PG; when it is empty, every cluster case skips and cleanupTestCase has
    // nothing to drop.
    QString m_cluster;
    // Name of the directory database, and also the stem from which the template database, the
    // account-set database and the client role names are derived.
    QString m_directory;
    // Holds the SQLite template; the directory and its contents go when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // The SQLite template, the reference against which every PostgreSQL result is compared.
    std::unique_ptr<SqlConnection> m_sqlite;
    std::unique_ptr<SqlConnection> m_postgres;   // the demo account set
};

void PostgresSchemaTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Built on every run, with or without a cluster, because writesBehaveAlike and pinyinOrder
    // still check SQLite alone when no cluster is given.
    createTemplate(m_dir.filePath(QStringLiteral("LmData.mdb")));
    m_sqlite = openSqlite(m_dir.filePath(QStringLiteral("LmData.mdb")));
    m_cluster = qEnvironmentVariable("LM_TEST_PG");
    if (m_cluster.isEmpty())
        return;
    // The process id keeps concurrent runs on one cluster from sharing databases or a role; pid
    // 4242, for example, gives t_schema_4242.
    m_directory = QStringLiteral("t_schema_%1").arg(QCoreApplication::applicationPid());
    createPostgresInstallation(m_cluster, m_directory);
    openDemo();
}

void PostgresSchemaTest::openDemo()
{
    // Opens account set 001 under the client role; this is the connection every cluster case works
    // on.
    m_postgres = openPostgres({m_cluster, postgresAccountSetDatabase(m_directory, QStringLiteral("001")),
                               postgresClientRole(m_directory)});
}

void PostgresSchemaTest::cleanupTestCase()
{
    if (m_cluster.isEmpty())
        return;
    // PostgreSQL refuses to drop a database that still has sessions, so the demo connection closes
    // first.
    m_postgres.reset();
    // Works from the postgres maintenance database, since it cannot be connected to a database it
    // is about to drop.
    const std::unique_ptr<SqlConnection> maintenance = openPostgres({m_cluster, QStringLiteral("postgres"), QString()});
    // IF EXISTS lets cleanup finish after a run that stopped before all three databases were made.
    for (const QString &name : {m_directory, postgresTemplateDatabase(m_directory),
                                postgresAccountSetDatabase(m_directory, QStringLiteral("001"))})
        maintenance->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(postgresIdentifier(name)));
    // The role goes last, because PostgreSQL refuses to drop a role that still holds privileges on
    // objects in an existing database.
    maintenance->executeScript(
        QStringLiteral("DROP ROLE IF EXISTS %1").arg(postgresIdentifier(postgresClientRole(m_directory))));
}

void PostgresSchemaTest::accountSetDatabaseNames_data()
{
    // The directory name and "_" come first; ASCII letters and digits pass through lower-cased,
    // and every other byte of the case-folded UTF-8 becomes "_" plus two lower-case hex digits, so
    // "a b-c" gives a, _20, b, _2d, c.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("database");
    QTest::newRow("digits") << "001" << "lmsys_001";
    QTest::newRow("upper case folds") << "AbC9" << "lmsys_abc9";
    // The underscore is escaped too, as _5f, so the code "a_5f" becomes "a_5f5f" and cannot meet
    // the code "a_".
    QTest::newRow("underscore escaped") << "a_" << "lmsys_a_5f";
    QTest::newRow("escape-like text") << "a_5f" << "lmsys_a_5f5f";
    QTest::newRow("space and dash") << "a b-c" << "lmsys_a_20b_2dc";
    QTest::newRow("Chinese as UTF-8") << "帐套" << "lmsys__e5_b8_90_e5_a5_97";
    // The full-width Ａ folds to ａ, whose UTF-8 bytes ef bd 81 are escaped one by one before the
    // plain "1".
    QTest::newRow("full-width letter folds") << "Ａ1" << "lmsys__ef_bd_811";
    QTest::newRow("template is a code like any") << "template" << "lmsys_template";
    // "lmsys_" is 6 bytes, so 57 code bytes make exactly 63, PostgreSQL's identifier limit, and
    // the name stays readable.
    QTest::newRow("63 bytes kept") << QString(57, QLatin1Char('x')) << "lmsys_" + QString(57, QLatin1Char('x'));
    // 58 bytes make 64, one over the limit, so the name becomes "lmsys_h" plus the first 40 hex
    // digits of the SHA-256 of the case-folded code: 58 "X" hash as 58 "x", giving 47 bytes in
    // all.
    QTest::newRow("64 bytes hashed")
        << QString(58, QLatin1Char('X'))
        << "lmsys_h" + QString::fromLatin1(QCryptographicHash::hash(QByteArray(58, 'x'), QCryptographicHash::Sha256)
                                               .toHex()
                                               .left(40));
}

void PostgresSchemaTest::accountSetDatabaseNames()
{
    QFETCH(QString, code);
    QFETCH(QString, database);
    QCOMPARE(postgresAccountSetDatabase(QStringLiteral("lmsys"), code), database);
    // Every expected name, hashed or not, must fit within the 63-byte limit.
    QVERIFY(database.toUtf8().size() <= 63);
}

// Codes that differ other than in case get databases of their own, none of them the template's.
void PostgresSchemaTest::accountSetDatabasesOnePerCode()
{
    // Neighbours placed side by side: "a_" against "a_5f" and "_5f", a code shaped like a hashed
    // name ("h" and 40 zeros), words around "template", full-width letters in both cases, and 70
    // letters in each case beside 71.
    const QStringList codes = {"a", "A", "a_", "a_5f", "_5f", "_", "5f", "a__", "a_5f_5f", "Ａ", "ａ", "template",
                               "_template", "__template", "client", "h" + QString(40, QLatin1Char('0')),
                               QString(70, QLatin1Char('y')), QString(70, QLatin1Char('Y')), QString(71, QLatin1Char('y'))};
    const QString directory = QStringLiteral("lmsys");
    // Maps each name made so far to the code that made it, seeded with the template database so
    // that no code may take its name.
    QHash<QString, QString> codeOf{{postgresTemplateDatabase(directory), QStringLiteral("(template)")}};
    for (const QString &code : codes) {
        const QString database = postgresAccountSetDatabase(directory, code);
        QVERIFY2(database.toUtf8().size() <= 63, qPrintable(database));
        const QString other = codeOf.value(database);
        // A repeated name is allowed only for codes equal after case folding, such as "a" and "A"
        // or 70 "y" and 70 "Y"; any other repeat fails with both codes in the message.
        QVERIFY2(other.isNull() || other.toCaseFolded() == code.toCaseFolded(), qPrintable(code + " / " + other));
        codeOf.insert(database, code);
    }
    // A 21-byte directory name is refused outright, with the name quoted in the message.
    QCOMPARE(errorOf([] { postgresAccountSetDatabase(QString(21, QLatin1Char('d')), QStringLiteral("001")); }),
             QStringLiteral("数据库名 “%1” 不可用：应为 1 至 20 个字节").arg(QString(21, QLatin1Char('d'))));
}

void PostgresSchemaTest::unknownConstructNamesItsLine_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("error");
    const QString table = QStringLiteral("-- a table\nCREATE TABLE T (\n    A INTEGER,\n");
    QTest::newRow("view") << "CREATE TABLE T (A INTEGER);\n\nCREATE VIEW V AS SELECT A FROM T;"
                          << "数据库结构脚本第 3 行无法转换：不支持的写法 “VIEW”";
    QTest::newRow("other check") << table + "    B INTEGER CHECK (B > 0)\n);"
                                 << "数据库结构脚本第 4 行无法转换：不支持的 CHECK (b > 0)";
    QTest::newRow("foreign key") << table + "    B INTEGER REFERENCES X (ID)\n);"
                                 << "数据库结构脚本第 4 行无法转换：不支持的写法 “REFERENCES”";
    QTest::newRow("other type") << table + "    B CHAR(3)\n);" << "数据库结构脚本第 4 行无法转换：不支持的类型 CHAR(3)";
    QTest::newRow("other collation") << table + "    B TEXT COLLATE BINARY\n);"
                                     << "数据库结构脚本第 4 行无法转换：不支持的写法 “BINARY”";
    QTest::newRow("other trigger")
        << table + "    B BOOLEAN\n);\nCREATE TRIGGER X AFTER INSERT ON T\nWHEN NEW.B = -1\nBEGIN\n"
                   "    DELETE FROM T;\nEND;"
        << "数据库结构脚本第 9 行无法转换：不支持的写法 “DELETE”";
    QTest::newRow("insert of an expression") << table + "    B INTEGER\n);\nINSERT INTO T (A, B) VALUES (1, 1 + 1);"
                                             << "数据库结构脚本第 6 行无法转换：不支持的写法 “+”";
}

void PostgresSchemaTest::unknownConstructNamesItsLine()
{
    QFETCH(QString, script);
    QFETCH(QString, error);
    // postgresSchemaScript throws on a construct it cannot convert, and the whole message, line
    // number included, must match.
    QCOMPARE(errorOf([&] { postgresSchemaScript(script, QStringLiteral("r")); }), error);
}

void PostgresSchemaTest::installationMade()
{
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
    // The directory database lists the account sets; right after installation it holds exactly the
    // demo set 001.
    const std::unique_ptr<SqlConnection> directory = openPostgres({m_cluster, m_directory, QString()});
    const RowSet listed = directory->query(QStringLiteral("select AccountNo, AccountName from Act_LMSys"));
    QCOMPARE(listed.rows.size(), 1);
    QCOMPARE(listed.rows[0].value(0).toString(), QStringLiteral("001"));

    // The administrator is there; a client reads every column of AppUser but the password.
    QCOMPARE(m_postgres->query(QStringLiteral("select uPassword from AppUser where uCode = 'sys'")).rows.value(0).value(0),
             QVariant(QString()));
    // With `client` alive, the test expects the same table to come back with all five columns and
    // uPassword fourth, as declared, but with that column NULL.
    const ClientStatements client(*m_postgres);
    const RowSet users = m_postgres->query(QStringLiteral("select * from AppUser"));
    QCOMPARE(users.columns.size(), 5);
    QCOMPARE(users.columns[3].name, QStringLiteral("uPassword"));
    QCOMPARE(users.rows.value(0).value(1).toString(), QStringLiteral("SYS"));
    QVERIFY(users.rows.value(0).value(3).isNull());
}

// Through the view lm_client.AppUser: writes reach the table, a password written is stored, an
// update that leaves it NULL keeps it, and no way of reading shows it.
void PostgresSchemaTest::clientWritesUsersButNeverReadsPasswords()
{
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
    // Committed after the client block, so that the owner-side reads and the later client
    // statements see row 2; the final DELETE takes it out again.
    Transaction transaction(*m_postgres);
    // Reads the stored password through the connection with no client object in scope.
    const auto password = [&](int id) {
        return m_postgres->query(QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = ?"), {id}).rows.value(0).value(0);
    };
    {
        const ClientStatements client(*m_postgres);
        QCOMPARE(m_postgres->execute(QStringLiteral("INSERT INTO AppUser (ID, uCode, uPassword) VALUES (2, 'A', 'pw')")), 1);
        QCOMPARE(m_postgres->execute(QStringLiteral("UPDATE AppUser SET uName = 'x' WHERE ID = 2")), 1);
        // WHERE uCode = 'a' finds the row written as 'A': the case-blind comparison holds through
        // the view as well.
        QCOMPARE(m_postgres->execute(QStringLiteral("UPDATE AppUser SET uPassword = 'new', uCode = 'B' WHERE uCode = 'a'")), 1);
        // The client reads the password as NULL: a write that reads it would act on that NULL.
        QVERIFY(errorOf([&] { m_postgres->execute(QStringLiteral("UPDATE AppUser SET uName = 'y' WHERE uPassword = 'new'")); })
                    .startsWith(QStringLiteral("不允许在写入数据的语句中读取字段：uPassword")));
        // Row 3 is written and then deleted; the second DELETE finds nothing and reports 0 rows
        // rather than failing.
        QCOMPARE(m_postgres->execute(QStringLiteral("INSERT INTO AppUser (ID, uCode, uPassword) VALUES (3, 'C', 'gone')")), 1);
        QCOMPARE(m_postgres->execute(QStringLiteral("DELETE FROM AppUser WHERE ID = 3")), 1);
        QCOMPARE(m_postgres->execute(QStringLiteral("DELETE FROM AppUser WHERE ID = 3")), 0);
        // RETURNING * hands back the updated row as the client sees it: uName is 'x' from the
        // earlier update, and uPassword is NULL although 'newer' was just written.
        const RowSet written = m_postgres->query(QStringLiteral("UPDATE AppUser SET uPassword = 'newer' WHERE ID = 2 RETURNING *"));
        QCOMPARE(written.rows.value(0).value(written.columnIndex(QStringLiteral("uName"))), QVariant(QStringLiteral("x")));
        QCOMPARE(written.rows.value(0).value(written.columnIndex(QStringLiteral("uPassword"))), QVariant());
    }
    // Read outside the client block: uCode went from 'A' to 'B' and uName to 'x' through the two
    // updates that matched.
    QCOMPARE(m_postgres->query(QStringLiteral("SELECT uCode, uName FROM AppUser WHERE ID = 2")).rows.value(0),
             (Row{QStringLiteral("B"), QStringLiteral("x")}));
    // 'newer', the last password written, stands; the updates that did not name uPassword left it
    // as it was.
    QCOMPARE(password(2), QVariant(QStringLiteral("newer")));
    QCOMPARE(m_postgres->query(QStringLiteral("SELECT count(*) FROM AppUser WHERE ID = 3")).rows.value(0).value(0),
             QVariant(qint64(0)));
    transaction.commit();

    // The table itself refuses the client its password column.
    const ClientStatements client(*m_postgres);
    // Naming public.AppUser bypasses the view, and both selecting the column and filtering on it
    // must fail.
    QVERIFY(!errorOf([&] { m_postgres->query(QStringLiteral("SELECT uPassword FROM public.AppUser")); }).isEmpty());
    QVERIFY(!errorOf([&] { m_postgres->query(QStringLiteral("SELECT count(*) FROM public.AppUser WHERE uPassword = ''")); })
                 .isEmpty());
    // Removes row 2, leaving the demo account set with its administrator alone for the cases that
    // follow.
    QCOMPARE(m_postgres->execute(QStringLiteral("DELETE FROM AppUser WHERE ID = 2")), 1);
}

void PostgresSchemaTest::sameTablesAndColumns()
{
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
    // The table lists must match in order, not just as sets.
    const QStringList tables = m_sqlite->tableNames();
    QCOMPARE(m_postgres->tableNames(), tables);
    for (const QString &table : tables) {
        QStringList sqlite;
        QStringList postgres;
        for (const ColumnInfo &c : m_sqlite->tableColumns(table))
            sqlite.append(describe(c));
        for (const ColumnInfo &c : m_postgres->tableColumns(table))
            postgres.append(describe(c));
        // Compared table by table, so a failure names the first table whose columns differ.
        QCOMPARE(postgres, sqlite);
    }
}

void PostgresSchemaTest::sameUniqueKeys()
{
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
    const QStringList keys = uniqueKeysOfSqlite(*m_sqlite);
    // More than 100 keys, so the comparison cannot pass on two empty or near-empty lists.
    QVERIFY(keys.size() > 100);
    QCOMPARE(uniqueKeysOfPostgres(*m_postgres), keys);
}

void PostgresSchemaTest::writesBehaveAlike_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("result");
    // KH.ZT is a Yes/No column; kh gives the update cases a row to change.
    const QString zt = QStringLiteral("SELECT ZT FROM KH WHERE ID = 1");
    const QString kh = QStringLiteral("INSERT INTO KH (ID, ZT) VALUES (1, 0)");
    // -1 for true becomes 1, NULL and an omitted value become the default 0, and 2 is refused.
    QTest::newRow("-1 stored as 1") << "" << "INSERT INTO KH (ID, ZT) VALUES (1, -1)" << zt << "1";
    QTest::newRow("NULL stored as the default") << "" << "INSERT INTO KH (ID, ZT) VALUES (1, NULL)" << zt << "0";
    QTest::newRow("boolean left out") << "" << "INSERT INTO KH (ID) VALUES (1)" << zt << "0";
    QTest::newRow("boolean 2") << "" << "INSERT INTO KH (ID, ZT) VALUES (1, 2)" << zt << "refused";
    QTest::newRow("updated to -1") << kh << "UPDATE KH SET ZT = -1 WHERE ID = 1" << zt << "1";
    QTest::newRow("updated to NULL") << kh << "UPDATE KH SET ZT = NULL WHERE ID = 1" << zt << "0";

    // CGFK.RQ is a date-time: midnight is stored as the date alone, other times are kept and a
    // bare date is taken as is, while an impossible day, hour 24 and the ISO "T" separator are
    // refused.
    const QString rq = QStringLiteral("SELECT RQ FROM CGFK");
    const QString cgfk = QStringLiteral("INSERT INTO CGFK (ZBID, HH, RQ) VALUES (1, 1, '%1')");
    QTest::newRow("midnight stored as the date") << "" << cgfk.arg("2024-03-05 00:00:00") << rq << "2024-03-05";
    QTest::newRow("date-time kept") << "" << cgfk.arg("2024-03-05 10:11:12") << rq << "2024-03-05 10:11:12";
    QTest::newRow("date in a date-time") << "" << cgfk.arg("2024-03-05") << rq << "2024-03-05";
    QTest::newRow("midnight of no day") << "" << cgfk.arg("2024-02-30 00:00:00") << rq << "refused";
    QTest::newRow("hour 24") << "" << cgfk.arg("2024-03-05 24:00:00") << rq << "refused";
    QTest::newRow("T between") << "" << cgfk.arg("2024-03-05T10:11:12") << rq << "refused";
    QTest::newRow("midnight updated")
        << cgfk.arg("2024-03-05") << "UPDATE CGFK SET RQ = '2024-03-06 00:00:00'" << rq << "2024-03-06";

    // CGDDZB.RQ is a date: 2024 and 2000 have 29 February, 2023 does not, and neither does 1900,
    // since a century year must divide by 400; short forms, a time part and the empty string are
    // refused.
    const QString date = QStringLiteral("INSERT INTO CGDDZB (ID, RQ) VALUES (1, '%1')");
    const QString cgddRq = QStringLiteral("SELECT RQ FROM CGDDZB");
    QTest::newRow("leap day") << "" << date.arg("2024-02-29") << cgddRq << "2024-02-29";
    QTest::newRow("no leap day") << "" << date.arg("2023-02-29") << cgddRq << "refused";
    QTest::newRow("no leap day in 1900") << "" << date.arg("1900-02-29") << cgddRq << "refused";
    QTest::newRow("leap day in 2000") << "" << date.arg("2000-02-29") << cgddRq << "2000-02-29";
    QTest::newRow("April 31") << "" << date.arg("2024-04-31") << cgddRq << "refused";
    QTest::newRow("short form") << "" << date.arg("2024-3-5") << cgddRq << "refused";
    QTest::newRow("midnight in a date") << "" << date.arg("2024-03-05 00:00:00") << cgddRq << "refused";
    QTest::newRow("empty date") << "" << date.arg("") << cgddRq << "refused";

    // KH.BH holds 12 characters, counted as characters rather than bytes: 12 Chinese ones fit and
    // 13 do not.
    const QString bh = QStringLiteral("INSERT INTO KH (ID, BH) VALUES (1, '%1')");
    const QString khBh = QStringLiteral("SELECT BH FROM KH");
    QTest::newRow("full width") << "" << bh.arg("123456789012") << khBh << "123456789012";
    QTest::newRow("over width") << "" << bh.arg("1234567890123") << khBh << "refused";
    QTest::newRow("Chinese full width") << "" << bh.arg(QString(12, QChar(0x5B57))) << khBh << QString(12, QChar(0x5B57));
    QTest::newRow("Chinese over width") << "" << bh.arg(QString(13, QChar(0x5B57))) << khBh << "refused";

    // CGDDZB.DJBH is unique without regard to case, but only ASCII letters fold: "Ａ01" sits beside
    // "A01" while "a01" is refused, and "ａ1" does not match "Ａ1", which leaves BZ NULL.
    const QString djbh = QStringLiteral("INSERT INTO CGDDZB (ID, DJBH) VALUES (%1, '%2')");
    const QString count = QStringLiteral("SELECT count(*) FROM CGDDZB");
    QTest::newRow("A01 beside Ａ01") << djbh.arg(1).arg("A01") << djbh.arg(2).arg("Ａ01") << count << "2";
    QTest::newRow("a01 beside A01") << djbh.arg(1).arg("A01") << djbh.arg(2).arg("a01") << count << "refused";
    QTest::newRow("equal without case") << djbh.arg(1).arg("A01") << "UPDATE CGDDZB SET BZ = 'x' WHERE DJBH = 'a01'"
                                        << "SELECT BZ FROM CGDDZB" << "x";
    QTest::newRow("like without case") << djbh.arg(1).arg("AB1") << "UPDATE CGDDZB SET BZ = 'x' WHERE DJBH LIKE 'a%'"
                                       << "SELECT BZ FROM CGDDZB" << "x";
    QTest::newRow("full width case kept") << djbh.arg(1).arg("Ａ1")
                                          << "UPDATE CGDDZB SET BZ = 'x' WHERE DJBH = 'ａ1'"
                                          << "SELECT coalesce(BZ, 'none') FROM CGDDZB" << "none";
    // MaxBillNo.TableName ignores case as well, so a counter key written in another case is a
    // duplicate.
    QTest::newRow("key in another case") << "INSERT INTO MaxBillNo VALUES ('FYKZ202403', 1)"
                                         << "INSERT INTO MaxBillNo VALUES ('fykz202403', 2)"
                                         << "SELECT count(*) FROM MaxBillNo" << "refused";
    // TableColumns.ID numbers itself both when it is left out and when it is given NULL.
    QTest::newRow("autonumber") << "" << "INSERT INTO TableColumns (TableName) VALUES ('x')"
                                << "SELECT count(*) FROM TableColumns WHERE ID > 0" << "1";
    QTest::newRow("autonumber given NULL") << "" << "INSERT INTO TableColumns (ID, TableName) VALUES (NULL, 'x')"
                                           << "SELECT count(*) FROM TableColumns WHERE ID > 0" << "1";
    // Row 1, the administrator, is in the template; nine characters overrun the password's width.
    QTest::newRow("password over width") << "" << "UPDATE AppUser SET uPassword = '123456789' WHERE ID = 1"
                                         << "SELECT uPassword FROM AppUser" << "refused";
}

// Each case on both engines, in a transaction that is rolled back.
void PostgresSchemaTest::writesBehaveAlike()
{
    QFETCH(QString, setup);
    QFETCH(QString, statement);
    QFETCH(QString, select);
    QFETCH(QString, result);
    // SQLite's result is checked against the table first, with any refusal reduced to "refused",
    // so the cases hold even without a cluster.
    const QString onSqlite = outcome(*m_sqlite, setup, statement, select);
    QCOMPARE(onSqlite.startsWith(QLatin1String("refused: ")) ? QStringLiteral("refused") : onSqlite, result);
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
    // PostgreSQL must match the full SQLite outcome, refusal text included, not just the word.
    QCOMPARE(outcome(*m_postgres, setup, statement, select), onSqlite);
}

// A key a client writes, inserted or updated, moves the numbering past it; the client cannot move
// the numbering by itself.
void PostgresSchemaTest::clientKeysMoveNumbering()
{
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
    // has_sequence_privilege confirms that the client role lacks UPDATE on the sequence behind
    // TableColumns.ID.
    QVERIFY(!m_postgres->query(QStringLiteral("SELECT has_sequence_privilege(?, 'public.tablecolumns_id_seq', 'UPDATE')"),
                               {postgresClientRole(m_directory)})
                 .rows.value(0).value(0).toBool());
    // Never committed, so the rows written here go when the transaction object is destroyed.
    Transaction transaction(*m_postgres);
    const ClientStatements client(*m_postgres);
    const auto next = [&] {
        return m_postgres->query(QStringLiteral("INSERT INTO TableColumns (TableName) VALUES ('n') RETURNING ID")).rows.value(0).value(0);
    };
    // Key 700000 inserted makes the next number 700001; moving it by update to 800000 makes it
    // 800001; inserting the lower 700000 again leaves the numbering climbing to 800002, never
    // back.
    m_postgres->execute(QStringLiteral("INSERT INTO TableColumns (ID, TableName) VALUES (700000, 'k')"));
    QCOMPARE(next(), QVariant(qint64(700001)));
    m_postgres->execute(QStringLiteral("UPDATE TableColumns SET ID = 800000 WHERE ID = 700000"));
    QCOMPARE(next(), QVariant(qint64(800001)));
    m_postgres->execute(QStringLiteral("INSERT INTO TableColumns (ID, TableName) VALUES (700000, 'k')"));
    QCOMPARE(next(), QVariant(qint64(800002)));
    // An explicit setval is refused with a message that names the function.
    QVERIFY(errorOf([&] { m_postgres->query(QStringLiteral("SELECT setval('tablecolumns_id_seq', 1)")); })
                .startsWith(QStringLiteral("不允许执行的语句：setval")));
}

void PostgresSchemaTest::pinyinOrder()
{
    // SQLite always, PostgreSQL only when a cluster is set; both must give the same PINYIN order.
    QList<SqlConnection *> engines{m_sqlite.get()};
    if (!m_cluster.isEmpty())
        engines.append(m_postgres.get());
    for (SqlConnection *db : engines) {
        // Rolled back for each engine, so DQ is left as it was.
        Transaction transaction(*db);
        db->execute(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (1, '张三'), (2, '李四'), (3, '王五'), (4, '赵六'), "
                                   "(5, '陈七'), (6, '安八'), (7, 'bob'), (8, 'Alice'), (9, '10号')"));
        QStringList names;
        for (const Row &row : db->query(QStringLiteral("SELECT MC FROM DQ ORDER BY MC COLLATE PINYIN")).rows)
            names.append(row.value(0).toString());
        // Digits, then Latin letters without regard to case, then Chinese by pinyin.
        QCOMPARE(names.join(QLatin1Char(' ')), QStringLiteral("10号 Alice bob 安八 陈七 李四 王五 张三 赵六"));
    }
    // Placed after the loop, so the SQLite order is still checked and the case is then reported as
    // skipped, showing that the PostgreSQL half did not run.
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
}

// A template of another schema version is built again; the account sets stay as they are.
void PostgresSchemaTest::templateRebuiltWhenSchemaChanges()
{
    if (m_cluster.isEmpty())
        QSKIP("LM_TEST_PG is not set");
    // Written outside any transaction, so it is kept in account set 001; finding it after the
    // reinstall shows the account set was left as it was.
    m_postgres->execute(QStringLiteral("INSERT INTO DQ (ID, MC) VALUES (77, 'kept')"));
    // Closes the demo connection for the reinstall; openDemo opens it again at the end for
    // cleanup.
    m_postgres.reset();
    const std::unique_ptr<SqlConnection> maintenance = openPostgres({m_cluster, QStringLiteral("postgres"), QString()});
    const QString templateName = postgresIdentifier(postgresTemplateDatabase(m_directory));
    // A comment not of the form "version/…" makes the template look like one of another schema
    // version, so the installation has to build it again.
    maintenance->executeScript(QStringLiteral("COMMENT ON DATABASE %1 IS 'old'").arg(templateName));
    const auto comment = [&] {
        return maintenance
            ->query(QStringLiteral("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = ?"),
                    {postgresTemplateDatabase(m_directory)})
            .rows.value(0)
            .value(0)
            .toString();
    };
    QCOMPARE(comment(), QStringLiteral("old"));

    // The same call as in initTestCase, now made on an installation that already exists.
    createPostgresInstallation(m_cluster, m_directory);
    // The rebuilt template's comment must start with templateVersion() and a slash.
    QVERIFY2(comment().startsWith(QStringLiteral("%1/").arg(templateVersion())), qPrintable(comment()));
    // No database named with the directory and a "building" suffix may be left over from the
    // rebuild.
    QCOMPARE(maintenance->query(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE ?"),
                                {m_directory + QStringLiteral("%building")})
                 .rows.value(0)
                 .value(0)
                 .toInt(),
             0);
    openDemo();
    QCOMPARE(m_postgres->query(QStringLiteral("SELECT MC FROM DQ WHERE ID = 77")).rows.value(0).value(0).toString(),
             QStringLiteral("kept"));
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(PostgresSchemaTest)
#include "tst_postgres_schema.moc"
