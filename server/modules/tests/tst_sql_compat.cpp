/*
 * Runs every SQL statement the client can send on one server session, which initTestCase opens
 * once, and checks the columns each fetch returns. Provider rows come from the datas catalogue and
 * need a non-empty default query. Registry rows come from RegisteredStatement::all(), one row per
 * sample, and each row looks its statement up again by name, so the uniqueness check in
 * registryEntries is what makes that lookup land on the right statement. Expected columns are
 * built from expectedColumns plus the live columns of a write table or of a provider's default
 * query, both read through the same session. The last two slots use the source scanner:
 * sqlTextRule fixes what it reports on small sources, and noSqlOutsideRegistry applies it to the
 * client and tools trees.
 */
#include "ModuleTestSupport.h"
#include "SqlSourceScan.h"

#include "client/data/sql/Statement.h"
#include "server/modules/ProviderCatalogue.h"

#include <QDir>

using namespace lm;
using namespace lm::remote;
using namespace lm::server;
using namespace lm::server::testing;
using lm::client::sql::RegisteredStatement;
using lm::client::sql::Use;

// Every statement the client can send, run on an account set fresh from the template through
// the session code the server uses: the providers' default queries from the catalogue, and
// each statement of the client's registry (client/data/sql/) with each of its samples.
// Beside them, the rule that keeps the client's SQL in the registry.

namespace {

// What providerDefaults requires of one default query's result: the named columns, plus every
// column of the provider's write table (read live from the schema) when wholeTable holds. A
// default-constructed value asks for the whole table and nothing more.
struct ExpectedColumns
{
    bool wholeTable = true;    // every column of the provider's write table
    QStringList named;         // and these
};

// Splits a comma list into trimmed names and drops empty pieces: "aDQMC, aSJJE" gives aDQMC and
// aSJJE, and a trailing comma adds nothing.
QStringList names(const char *list)
{
    QStringList result;
    for (const QString &name : QString::fromLatin1(list).split(QLatin1Char(','), Qt::SkipEmptyParts))
        result << name.trimmed();
    return result;
}

// The columns each default query names; providers not listed return their table's columns.
ExpectedColumns expectedColumns(const QString &provider)
{
    // Built once, on the first call. QHash::value returns a default-constructed ExpectedColumns
    // for a provider missing here, which is how unlisted providers get the whole-table rule.
    // Entries with false, such as pHpCkXx or dspAccounts, are checked only against their listed
    // names.
    static const QHash<QString, ExpectedColumns> table = {
        {QStringLiteral("pAppUserGroup"), {true, names("mc")}},
        {QStringLiteral("pKh"), {true, names("aDQMC, aSJJE")}},
        {QStringLiteral("pGys"), {true, names("aSJJE")}},
        {QStringLiteral("pZh"), {true, names("aYHL")}},
        {QStringLiteral("pSfkfs"), {true, names("aZHMC")}},
        {QStringLiteral("pSrzclb"), {true, names("aSRL")}},
        {QStringLiteral("pBm"), {true, names("ParentName")}},
        {QStringLiteral("pYg"), {true, names("aBMMC, aYGLBMC, aYWYBZ, aJSFF, aLZ")}},
        {QStringLiteral("pHp"), {true, names("Tmp, aZKCL, aXZBZ, aZT, aHPSX, aHPLBMC")}},
        {QStringLiteral("pHpCkXx"), {false, names("MC, JCS")}},
        {QStringLiteral("pHpSjXx"), {false, names("MC, SJ")}},
        {QStringLiteral("pCgddzb"), {true, names("aZT, aGYSBH, aGYSMC")}},
        {QStringLiteral("pCgdd"), {true, names("TMP, aSHSL, aMSSL, aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pCgshzb"), {true, names("aFPLX, aGYSBH, aGYSMC, aCKMC, aSFKFSMC, aZHMC")}},
        {QStringLiteral("pCgsh"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pCgddHelp"), {false, names("ID, DJBH, RQ, JE, JHRQ, aGYSBH, aGYSMC")}},
        {QStringLiteral("pCgfkzb"), {true, names("aFKLX, aGYSBH, aGYSMC, aSFKFSMC, aZHMC")}},
        {QStringLiteral("pCgthzb"), {true, names("aGYSBH, aGYSMC, aCKMC, aSFKFSMC, aZHMC")}},
        {QStringLiteral("pCgth"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pXsddzb"), {true, names("aZT, aKHBH, aKHMC")}},
        {QStringLiteral("pXsdd"), {true, names("TMP, aYTSL, aMTSL, aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pXskdzb"), {true, names("aXSLX, aFPLX, aKHBH, aKHMC, aCKMC, aSFKFSMC, aZHMC")}},
        {QStringLiteral("pXskd"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pXsddHelp"), {false, names("ID, DJBH, RQ, JE, JHRQ, aKHBH, aKHMC")}},
        {QStringLiteral("pXsskzb"), {true, names("aFKLX, aKHBH, aKHMC, aSFKFSMC, aZHMC")}},
        {QStringLiteral("pXsthzb"), {true, names("aTHLX, aKHBH, aKHMC, aCKMC, aSFKFSMC, aZHMC")}},
        {QStringLiteral("pXsth"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pLlzb"), {true, names("aCKMC")}},
        {QStringLiteral("pLl"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pTlzb"), {true, names("aCKMC")}},
        {QStringLiteral("pTl"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pCpjczb"), {true, names("aCKMC")}},
        {QStringLiteral("pCpjc"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pKcpdzb"), {true, names("aCKMC")}},
        {QStringLiteral("pKcpd"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pChtj"), {true, names("aBH, aPM, aDW")}},
        {QStringLiteral("pCkdbzb"), {true, names("aDCCMC, aDRCMC")}},
        {QStringLiteral("pCkdb"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pQtkcbdzb"), {true, names("aCKMC, aQTKCBDLXMC, aCRLX, aTH")}},
        {QStringLiteral("pQtkcbd"), {true, names("aBH, aPM, aDW, aGG")}},
        {QStringLiteral("pFykzzb"), {true, names("aSFKFSMC, aZHMC")}},
        {QStringLiteral("pFykz"), {true, names("aBH, aMC")}},
        {QStringLiteral("pQtsrzb"), {true, names("aSFKFSMC, aZHMC")}},
        {QStringLiteral("pQtsr"), {true, names("aBH, aMC")}},
        {QStringLiteral("pYhckqk"), {true, names("aZCZHMC, aZRZHMC")}},
        {QStringLiteral("pXskdHelp"), {false, names("ID, DJBH, RQ, JE, aXSLX, aKHBH, aKHMC")}},
        {QStringLiteral("pCgshHelp"), {false, names("ID, DJBH, RQ, JE, aCGLX, aGYSBH, aGYSMC")}},
        {QStringLiteral("pThgc"), {true, names("aBH, aPM, aDW")}},
        {QStringLiteral("dspAccounts"), {false, names("CompanyCode, AccountNo, AccountName, CompanyName")}},
        {QStringLiteral("pItemType"), {true, names("ParentName")}},
        {QStringLiteral("pPub_Project"), {true, names("ParentName")}},
    };
    return table.value(provider);
}

} // namespace

// QtTest runs the private slots in declaration order after initTestCase. The install and session
// created there are shared by every slot and live as long as the test object.
class SqlCompatTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void providerDefaults_data();
    void providerDefaults();
    void registryEntries();
    void clientStatements_data();
    void clientStatements();
    void sqlTextRule_data();
    void sqlTextRule();
    void noSqlOutsideRegistry();

private:
    QStringList tableColumns(const QString &table);
    QStringList defaultColumns(const Provider &provider);

    // Declared before m_session, so it is destroyed after it and outlives the session built from
    // its context.
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ClientSession> m_session;
};

void SqlCompatTest::initTestCase()
{
    // The install must exist before connectedSession, because the session is made from its
    // context.
    m_install = std::make_unique<TestInstall>();
    m_session = connectedSession(*m_install->context, QStringLiteral("compat"));
}

void SqlCompatTest::providerDefaults_data()
{
    QTest::addColumn<QString>("provider");
    // Only providers with a default query become rows, and only the datas catalogue is walked
    // here. Each row tag is the provider name.
    for (const Provider &provider : datasCatalogue().providers()) {
        if (!provider.defaultQuery.isEmpty())
            QTest::newRow(qPrintable(provider.name)) << provider.name;
    }
}

void SqlCompatTest::providerDefaults()
{
    QFETCH(QString, provider);
    // Dereferenced without a check, because every row tag came from this same catalogue in
    // providerDefaults_data.
    const Provider &p = *datasCatalogue().find(provider);
    RowSet rows;
    // Fetching with the provider name alone runs its default query. An empty string from errorOf
    // counts as success, and the failure message shows the query text first.
    const QString error = errorOf([&] { rows = fetch(*m_session, provider); });
    QVERIFY2(error.isEmpty(), qPrintable(p.defaultQuery + QLatin1Char('\n') + error));

    const ExpectedColumns expected = expectedColumns(provider);
    QStringList wanted = expected.named;
    // The write table's columns are read live, so a column added to the schema is required here
    // without editing the table above. For pKh the wanted list is aDQMC and aSJJE followed by
    // every column of its write table.
    if (expected.wholeTable)
        wanted += tableColumns(p.writeTable);
    // Stops a provider from passing with nothing to check, as would happen with wholeTable false
    // and no names, or with an empty write table.
    QVERIFY(!wanted.isEmpty());
    // A columnIndex below zero means the column is absent. The message names the provider and the
    // column.
    for (const QString &column : wanted)
        QVERIFY2(rows.columnIndex(column) >= 0, qPrintable(QStringLiteral("%1 lacks %2").arg(provider, column)));
}

// Names tell the statements apart, and a statement without samples would escape the suite.
void SqlCompatTest::registryEntries()
{
    const QList<const RegisteredStatement *> &all = RegisteredStatement::all();
    QVERIFY(!all.isEmpty());
    QSet<QString> names;
    for (const RegisteredStatement *statement : all) {
        // With duplicate names, the by-name lookup in clientStatements could only ever reach the
        // first statement of that name.
        QVERIFY2(!names.contains(statement->name()), qPrintable(statement->name()));
        names.insert(statement->name());
        QVERIFY2(!statement->sampleTexts().isEmpty(), qPrintable(statement->name() + QStringLiteral(" has no samples")));
        // DatasBb statements resolve their provider in the datasBb catalogue and all others in the
        // datas catalogue. clientStatements picks the catalogue by the same rule and dereferences
        // the result without a check, relying on this test.
        const ProviderCatalogue &catalogue =
            statement->module() == Module::DatasBb ? datasBbCatalogue() : datasCatalogue();
        QVERIFY2(catalogue.find(statement->provider()), qPrintable(statement->name() + QLatin1Char(' ') + statement->provider()));
    }
}

void SqlCompatTest::clientStatements_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sample");
    QList<const RegisteredStatement *> all = RegisteredStatement::all();
    // Sorting by name keeps the row order the same whatever order the registry was filled in.
    std::sort(all.begin(), all.end(), [](auto *a, auto *b) { return a->name() < b->name(); });
    for (const RegisteredStatement *statement : all) {
        // One row per sample. The tag is 1-based while the data carries the 0-based index: a
        // statement's third sample is tagged #3 and read with at(2).
        for (int i = 0; i < statement->sampleTexts().size(); ++i)
            QTest::addRow("%s #%d", qPrintable(statement->name()), i + 1) << statement->name() << i;
    }
}

// Each sample must run; a fetch through a provider with a default query must also return
// every column of that query, as the server requires of command texts.
void SqlCompatTest::clientStatements()
{
    QFETCH(QString, name);
    QFETCH(int, sample);
    const auto &all = RegisteredStatement::all();
    // The data table holds only strings and ints, so the statement is found again by name.
    // registryEntries checks that names are unique.
    const RegisteredStatement &statement =
        **std::find_if(all.cbegin(), all.cend(), [&](auto *each) { return each->name() == name; });
    const QString sql = statement.sampleTexts().at(sample);
    const Module module = statement.module();
    // Execute statements only have to run; no rows are inspected.
    if (statement.use() == Use::Execute) {
        const QString error = errorOf([&] { execute(*m_session, sql, {}, statement.provider(), module); });
        QVERIFY2(error.isEmpty(), qPrintable(sql + QLatin1Char('\n') + error));
        return;
    }
    RowSet rows;
    // The sample goes to the server as the command text of the statement's provider, in its
    // module.
    const QString error = errorOf([&] { rows = fetch(*m_session, statement.provider(), sql, {}, module); });
    QVERIFY2(error.isEmpty(), qPrintable(sql + QLatin1Char('\n') + error));
    const ProviderCatalogue &catalogue = module == Module::DatasBb ? datasBbCatalogue() : datasCatalogue();
    const Provider &provider = *catalogue.find(statement.provider());
    // Without a default query there is no column set to compare against, so a successful run is
    // all that is checked.
    if (provider.defaultQuery.isEmpty())
        return;
    // defaultColumns runs the provider's default query on the same session. Every column it
    // returns must appear in the sample's result, though the sample may return more.
    for (const QString &column : defaultColumns(provider))
        QVERIFY2(rows.columnIndex(column) >= 0, qPrintable(QStringLiteral("%1 lacks %2").arg(sql, column)));
}

void SqlCompatTest::sqlTextRule_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");   // "line: text" of each literal holding SQL text
    // Turns a row's C strings into a QStringList, reading them as UTF-8.
    const auto lines = [](std::initializer_list<const char *> each) {
        QStringList list;
        for (const char *line : each)
            list << QString::fromUtf8(line);
        return list;
    };
    // Each source is a small piece of C++ text. found lists, in source order, every literal the
    // scanner reports as SQL, each with the line where it starts. select, Select and SELECT all
    // count.
    QTest::newRow("select list") << "f(\"select * from T\");\ng(\"Select MaxNo from M\");\nh(\"SELECT BH,PM from Hp\");"
                                 << lines({"1: select * from T", "2: Select MaxNo from M", "3: SELECT BH,PM from Hp"});
    // A leading blank is kept in the reported text, and several literals on one line give one
    // entry each.
    QTest::newRow("expressions") << "a(\" select count(*) from T\", \"select H.BH as aBH\", \"select 1 as n\");"
                                 << lines({"1:  select count(*) from T", "1: select H.BH as aBH", "1: select 1 as n"});
    QTest::newRow("changes") << "a(\"INSERT into M(A) VALUES (\");\nb(\"update M set A = 1\");\nc(\"delete from \");"
                             << lines({"1: INSERT into M(A) VALUES (", "2: update M set A = 1", "3: delete from "});
    // Adjacent literals are reported as one joined text, on the first literal's line.
    QTest::newRow("adjacent literals join") << "x(\"select TypeName \"\n  \"from P\");"
                                            << lines({"1: select TypeName from P"});
    // A raw string keeps its newline and is reported at the line where it opens.
    QTest::newRow("raw string") << "x(R\"(\ndelete from T)\");" << lines({"1: \ndelete from T"});
    QTest::newRow("comments skipped") << "// \"delete from T\"\n/* \"select * from T\" */ x(\"ok\");"
                                      << QStringList();
    // Ordinary sentences that contain select, delete or update must not be reported, even when the
    // sentence is split over adjacent literals.
    QTest::newRow("prose is not SQL") << "x(\"A select prints a header line\" \" read from standard input\");\n"
                                         "y(\"Delete an account set\", \"update the list\", \"select one\");"
                                      << QStringList();
    // A double quote inside a character literal and a digit separator must not open a literal.
    // Escaped quotes come out unescaped in the reported text.
    QTest::newRow("quotes inside") << "c = '\"'; n = 1'000; s(\"a \\\"delete from\\\" b\");"
                                   << lines({"1: a \"delete from\" b"});
}

void SqlCompatTest::sqlTextRule()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QStringList actual;
    // Builds the same "line: text" form as the data rows, so a mismatch shows both lists side by
    // side.
    for (const SourceLiteral &literal : stringLiterals(source)) {
        if (isSqlText(literal.text))
            actual << QStringLiteral("%1: %2").arg(literal.line).arg(literal.text);
    }
    QCOMPARE(actual, found);
}

// Client SQL is built only by the registry's statements, so the suite above sees all of it.
void SqlCompatTest::noSqlOutsideRegistry()
{
    // LM_SOURCE_DIR must point at the source tree. Checking for client/data/sql makes an unset or
    // wrong variable fail here with a clear message instead of scanning nothing.
    const QString root = qEnvironmentVariable("LM_SOURCE_DIR");
    QVERIFY2(QDir(root).exists(QStringLiteral("client/data/sql")), "LM_SOURCE_DIR (set by CTest) names the source tree");
    // Scans the client and tools trees but not the registry directory itself. Each entry of the
    // result names one place that holds SQL text.
    const QStringList found = sqlTextOutside(root, {QStringLiteral("client"), QStringLiteral("tools")},
                                             {QStringLiteral("client/data/sql")});
    // Each place is printed on its own line, so the log lists every literal to move, while the
    // final check reports only their count.
    for (const QString &place : found)
        qWarning("SQL text outside client/data/sql, move it into a Statement: %s", qPrintable(place));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 literals hold SQL text").arg(found.size())));
}

QStringList SqlCompatTest::tableColumns(const QString &table)
{
    QStringList columns;
    // limit 0 returns the column layout without rows. The query goes through the pTmp provider,
    // with the table name placed into the text as is.
    for (const ColumnInfo &column : fetch(*m_session, QStringLiteral("pTmp"), QStringLiteral("select * from %1 limit 0").arg(table)).columns)
        columns << column.name;
    return columns;
}

QStringList SqlCompatTest::defaultColumns(const Provider &provider)
{
    QStringList columns;
    // Fetching with the provider name alone runs its default query, so this returns that query's
    // column names in result order.
    for (const ColumnInfo &column : fetch(*m_session, provider.name).columns)
        columns << column.name;
    return columns;
}

QTEST_GUILESS_MAIN(SqlCompatTest)
#include "tst_sql_compat.moc"
