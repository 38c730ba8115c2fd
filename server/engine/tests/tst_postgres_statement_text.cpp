// Portable statements as PostgreSQL is sent them: placeholders numbered, null-safe locators
// that can use an index, and nothing inside strings, quoted names or comments touched.
#include "server/engine/PostgresStatementText.h"

#include <QTest>

using namespace lm;

class PostgresStatementTextTest : public QObject
{
    Q_OBJECT

private slots:
    void rewrite_data();
    void rewrite();
    void whatTheStatementIs_data();
    void whatTheStatementIs();
    void writtenColumns_data();
    void writtenColumns();
    void scriptStatements();
};

void PostgresStatementTextTest::rewrite_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parameters");

    const QStringList none;
    QTest::newRow("positional") << "select * from zh where bh = ? and mc = ?"
                                << "select * from zh where bh = $1 and mc = $2" << QStringList{"", ""};
    // ?2 and ?1 keep their own numbers, and the bare ? after them becomes $3; each placeholder
    // gets an empty parameter name.
    QTest::newRow("numbered") << "select ?2, ?1, ?" << "select $2, $1, $3" << QStringList{"", "", ""};
    // Numbers that cannot be used are left as typed and record no parameter, so the text is sent
    // unchanged.
    QTest::newRow("number out of range") << "select ?0, ?99999999" << "select ?0, ?99999999" << QStringList();
    // A repeated name reuses its first number, so the second :a is $1 again. Names keep their
    // colon and their case, so :B is a separate parameter.
    QTest::newRow("named, one per name") << "select :a, :B, :a" << "select $1, $2, $1" << QStringList{":a", ":B"};
    // The :: of a cast is not read as the start of the named parameter :text.
    QTest::newRow("casts are not names") << "select mc::text, ?" << "select mc::text, $1" << QStringList{""};
    // Plain strings, E strings with an escaped quote, dollar-quoted text, quoted names, line
    // comments and nested block comments all pass through untouched. Only the final ? becomes $1.
    QTest::newRow("not in strings or comments")
        << "select '?', E'\\'?', $$ :x $$, \"a?\" -- ?\n, /* ? /* ? */ ? */ ?"
        << "select '?', E'\\'?', $$ :x $$, \"a?\" -- ?\n, /* ? /* ? */ ? */ $1" << QStringList{""};
    // The closing semicolon and the comment after it are dropped along with the trailing spaces.
    QTest::newRow("closing semicolon") << "delete from zh;  -- all\n" << "delete from zh" << none;
    // A plain or qualified column IS ? becomes an equality-or-both-null test, so $2 appears four
    // times for the one parameter. The assignment mc = ? is left alone.
    QTest::newRow("column is") << "update zh set mc = ? where id IS ? and zh.bh is ?"
                               << "update zh set mc = $1 where ((id = $2 AND id IS NOT NULL AND $2 IS NOT NULL) OR (id IS NULL AND $2 IS NULL))"
                                  " and ((zh.bh = $3 AND zh.bh IS NOT NULL AND $3 IS NOT NULL) OR (zh.bh IS NULL AND $3 IS NULL))"
                               << QStringList{"", "", ""};
    // With an expression on the left, IS becomes IS NOT DISTINCT FROM instead of the expanded
    // form.
    QTest::newRow("expression is") << "select 1 where 1 + id is ?" << "select 1 where 1 + id IS NOT DISTINCT FROM $1"
                                   << QStringList{""};
    // IS NOT always becomes IS DISTINCT FROM, even on a plain column.
    QTest::newRow("is not") << "select 1 where mc is not :m" << "select 1 where mc IS DISTINCT FROM $1"
                            << QStringList{":m"};
}

void PostgresStatementTextTest::rewrite()
{
    QFETCH(QString, sql);
    QFETCH(QString, text);
    QFETCH(QStringList, parameters);

    const PostgresStatementText statement = postgresStatementText(sql);
    QCOMPARE(statement.text, text);
    QCOMPARE(statement.parameterNames, parameters);
    // Every rewrite row holds a single statement.
    QVERIFY(!statement.severalStatements);
}

void PostgresStatementTextTest::whatTheStatementIs_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("firstWord");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("several");
    QTest::addColumn<QString>("target");   // the table written

    // names lists keywords and identifiers in their written case, in order, but no literals.
    QTest::newRow("select") << "select BH as aBH from ZH" << "SELECT" << QStringList{"select", "BH", "as", "aBH", "from", "ZH"} << false << QString();
    QTest::newRow("after comments and parentheses") << "/* a */ -- b\n ((Select 1))" << "SELECT" << QStringList{"Select"} << false << QString();
    // Inside a quoted name the doubled quote collapses to one quote and the outer quotes are
    // dropped.
    QTest::newRow("quoted name") << "select \"set_\"\"config\"()" << "SELECT" << QStringList{"select", "set_\"config"} << false << QString();
    // A U& name is kept as written, quotes and escapes included, with no decoding.
    QTest::newRow("name with escapes") << "select U&\"d\\0061t\"" << "SELECT" << QStringList{"select", "U&\"d\\0061t\""} << false << QString();
    QTest::newRow("a string is no name") << "select 'pg_read_file'" << "SELECT" << QStringList{"select"} << false << QString();
    // The quote inside $$...$$ is part of the dollar-quoted string, so pg_x after it is still seen
    // as a name.
    QTest::newRow("dollar quote hides nothing after it") << "select $$'$$, pg_x()" << "SELECT" << QStringList{"select", "pg_x"} << false << QString();
    QTest::newRow("E string") << "select E'\\'', pg_x()" << "SELECT" << QStringList{"select", "pg_x"} << false << QString();
    // In a standard string the backslash is no escape, so the second quote closes the string.
    QTest::newRow("standard string keeps backslashes") << "select '\\', pg_x()" << "SELECT" << QStringList{"select", "pg_x"} << false << QString();
    QTest::newRow("nested comment") << "/* /* */ pg_x() */ values (1)" << "VALUES" << QStringList{"values"} << false << QString();
    // With a second statement the names are not compared (see whatTheStatementIs); only firstWord
    // and the flag are checked.
    QTest::newRow("second statement") << "select 1; delete from zh" << "SELECT" << QStringList{"select"} << true << QString();
    QTest::newRow("insert") << "insert into ZH (BH) values (?)" << "INSERT" << QStringList{"insert", "into", "ZH", "BH", "values"} << false << "ZH";
    // The target is the table name without its schema.
    QTest::newRow("update") << "UPDATE public.zh SET MC = 1" << "UPDATE" << QStringList{"UPDATE", "public", "zh", "SET", "MC"} << false << "zh";
    QTest::newRow("delete") << "delete from \"AppUser\"" << "DELETE" << QStringList{"delete", "from", "AppUser"} << false << "AppUser";
    // Empty statements before and after one real statement do not count as several.
    QTest::newRow("empty statements around") << ";; select 1;;" << "SELECT" << QStringList{"select"} << false << QString();
}

void PostgresStatementTextTest::whatTheStatementIs()
{
    QFETCH(QString, sql);
    QFETCH(QString, firstWord);
    QFETCH(QStringList, names);
    QFETCH(bool, several);
    QFETCH(QString, target);

    const PostgresStatementText statement = postgresStatementText(sql);
    QCOMPARE(statement.firstWord, firstWord);
    QCOMPARE(statement.target, target);
    QCOMPARE(statement.severalStatements, several);
    if (!several)
        QCOMPARE(statement.names, names);
}

void PostgresStatementTextTest::writtenColumns_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<QStringList>("assigned");

    const QStringList none;
    QTest::newRow("select") << "select a from t where b = 1" << false << none;
    // FOR UPDATE locks rows but is not reported as a write.
    QTest::newRow("select for update") << "select a from t for update" << false << none;
    // Assigned columns come from the insert list, with quotes removed. Columns read by the SELECT
    // that feeds it are not counted.
    QTest::newRow("insert list") << "insert into s.t (a, \"B\") select a, b from u where c = 1" << true << QStringList{"a", "B"};
    QTest::newRow("insert without list") << "insert into t values (1, (select a from u))" << true << none;
    // Commas inside f(...) and inside the subquery do not start new assignments, so d = 1 is not
    // taken as a column. The list is a, b, e.
    QTest::newRow("update set") << "update t set a = ?, b = f(c, d = 1), e = (select x from y where z = 2) where a = 3"
                                << true << QStringList{"a", "b", "e"};
    QTest::newRow("update from") << "update t set a = u.a from u where u.b = t.b" << true << QStringList{"a"};
    // An upsert lists its insert columns first, then the columns its DO UPDATE SET assigns.
    QTest::newRow("upsert") << "insert into t (a) values (1) on conflict (a) do update set b = 2" << true << QStringList{"a", "b"};
    QTest::newRow("delete") << "delete from t where a = 1" << true << none;
    // A write after a WITH clause is still seen, by its verb after the clause.
    QTest::newRow("write of a with") << "with w as (select 1) delete from t" << true << none;
    // An UPDATE inside a WITH makes the whole statement a write, and its SET column is reported.
    QTest::newRow("write in a with") << "with w as (update t set a = 1 returning a) select a from w" << true << QStringList{"a"};
}

void PostgresStatementTextTest::writtenColumns()
{
    QFETCH(QString, sql);
    QFETCH(bool, writes);
    QFETCH(QStringList, assigned);

    const PostgresStatementText statement = postgresStatementText(sql);
    QCOMPARE(statement.writes, writes);
    QCOMPARE(statement.assignedColumns, assigned);
}

void PostgresStatementTextTest::scriptStatements()
{
    const QString script = QStringLiteral(
        "-- set up\nCREATE TABLE t (x text);;\n"
        "CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $body$ BEGIN RETURN 1; END $body$;\n"
        "INSERT INTO t VALUES ('a;b') /* ; */\n");
    // The script is split only at semicolons outside strings, comments and dollar quotes. The
    // empty statement from ;; is dropped, and a leading comment stays with its statement. Each
    // piece loses its semicolon, and the last one is kept even without a semicolon.
    QCOMPARE(postgresScriptStatements(script),
             (QStringList{QStringLiteral("-- set up\nCREATE TABLE t (x text)"),
                          QStringLiteral("CREATE FUNCTION f() RETURNS int LANGUAGE plpgsql AS $body$ BEGIN RETURN 1; END $body$"),
                          QStringLiteral("INSERT INTO t VALUES ('a;b') /* ; */")}));
}

QTEST_GUILESS_MAIN(PostgresStatementTextTest)
#include "tst_postgres_statement_text.moc"
