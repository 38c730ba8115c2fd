#include "ModuleTestSupport.h"
#include "SqlCompatFile.h"

#include "server/modules/ProviderCatalogue.h"

#include <QDir>

using namespace lm;
using namespace lm::remote;
using namespace lm::server;
using namespace lm::server::testing;

// Every statement the client can send, run on an account set fresh from the template: the
// providers' default queries from the catalogue, and the client's own statements from the
// lists in compat/ (one file per area of the client, entries in the order they run).

namespace {

struct ExpectedColumns
{
    bool wholeTable = true;    // every column of the provider's write table
    QStringList named;         // and these
};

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

class SqlCompatTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void providerDefaults_data();
    void providerDefaults();
    void clientStatements_data();
    void clientStatements();

private:
    QStringList tableColumns(const QString &table);

    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<RemoteService> m_session;
    QList<CompatStatement> m_statements;
    QStringList m_sources;   // per statement: "file:line"
};

void SqlCompatTest::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    m_session = connectedSession(*m_install->context, QStringLiteral("compat"));

    const QDir dir(QStringLiteral(LM_COMPAT_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QVERIFY2(!files.isEmpty(), LM_COMPAT_DIR);
    for (const QString &file : files) {
        for (const CompatStatement &statement : readCompatFile(dir.filePath(file))) {
            m_statements << statement;
            m_sources << QStringLiteral("%1:%2").arg(file).arg(statement.line);
        }
    }
}

void SqlCompatTest::providerDefaults_data()
{
    QTest::addColumn<QString>("provider");
    for (const Provider &provider : datasCatalogue().providers()) {
        if (!provider.defaultQuery.isEmpty())
            QTest::newRow(qPrintable(provider.name)) << provider.name;
    }
}

void SqlCompatTest::providerDefaults()
{
    QFETCH(QString, provider);
    const Provider &p = *datasCatalogue().find(provider);
    RowSet rows;
    const QString error = errorOf([&] { rows = fetch(*m_session, provider); });
    QVERIFY2(error.isEmpty(), qPrintable(p.defaultQuery + QLatin1Char('\n') + error));

    const ExpectedColumns expected = expectedColumns(provider);
    QStringList wanted = expected.named;
    if (expected.wholeTable)
        wanted += tableColumns(p.writeTable);
    QVERIFY(!wanted.isEmpty());
    for (const QString &column : wanted)
        QVERIFY2(rows.columnIndex(column) >= 0, qPrintable(QStringLiteral("%1 lacks %2").arg(provider, column)));
}

void SqlCompatTest::clientStatements_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < m_statements.size(); ++i)
        QTest::newRow(qPrintable(m_sources[i] + QLatin1Char(' ') + m_statements[i].name)) << i;
}

void SqlCompatTest::clientStatements()
{
    QFETCH(int, index);
    const CompatStatement &statement = m_statements[index];
    const Module module = statement.reportModule ? Module::DatasBb : Module::Datas;
    QString error;
    if (statement.execute) {
        qint64 rows = -1;
        error = errorOf([&] { rows = execute(*m_session, statement.sql, statement.params, statement.provider, module); });
        QVERIFY2(error.isEmpty(), qPrintable(statement.sql + QLatin1Char('\n') + error));
        if (statement.rows >= 0)
            QCOMPARE(rows, statement.rows);
    } else {
        RowSet rows;
        error = errorOf([&] { rows = fetch(*m_session, statement.provider, statement.sql, statement.params, module); });
        QVERIFY2(error.isEmpty(), qPrintable(statement.sql + QLatin1Char('\n') + error));
        for (const QString &column : statement.columns)
            QVERIFY2(rows.columnIndex(column) >= 0, qPrintable(QStringLiteral("no column %1").arg(column)));
    }
}

QStringList SqlCompatTest::tableColumns(const QString &table)
{
    QStringList columns;
    for (const ColumnInfo &column : fetch(*m_session, QStringLiteral("pTmp"), QStringLiteral("select * from %1 limit 0").arg(table)).columns)
        columns << column.name;
    return columns;
}

QTEST_GUILESS_MAIN(SqlCompatTest)
#include "tst_sql_compat.moc"
