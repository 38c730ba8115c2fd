// The rows of the cash and income-expense reports over a real server session, against a
// fixture worked out by hand (ReportFixture.h).
#include "ClientDataFixture.h"
#include "ReportFixture.h"

#include "client/data/TDataBb.h"
#include "client/reports/rpt/ReportBook.h"
#include "platform/core/DateText.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"

#include <QTest>

using namespace lm;
using namespace lm::client;
using namespace lm::client::reports;
using lm::client::testing::TestClient;
using lm::client::testing::TestServer;

// Registers ReportKind as a metatype, which QTest::addColumn<ReportKind> in rows_data needs before
// it can hold the report kind in its data table.
Q_DECLARE_METATYPE(lm::client::reports::ReportKind)

namespace {

// Turns one field into the text the expected rows are written in. A null gives empty text, so an
// empty column shows as nothing between two "|". A number uses "#,0.00", so 4930 becomes
// "4,930.00" and -30 becomes "-30.00". A date goes through formatDate, as in "2024-03-05", and
// anything else gives its string.
QString cell(const Field &field)
{
    if (field.isNull())
        return {};
    if (field.isNumeric())
        return formatFloat(field.asFloat(), QStringLiteral("#,0.00"));
    if (field.dataType() == FieldType::Date)
        return formatDate(field.asDate());
    return field.asString();
}

// Every row as its shown columns joined by "|".
QStringList rowTexts(ClientDataSet &rows, const ReportInfo &report)
{
    // Rows are fetched in full first, so the walk from first() to eof() runs over the whole
    // result.
    QStringList texts;
    rows.fetchAll();
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList cells;
        // The cells follow report.columns in order, so each expected string lists the report's
        // shown columns from left to right.
        for (const ReportColumn &column : report.columns)
            cells << cell(*rows.fieldByName(column.field));
        texts << cells.join(QLatin1Char('|'));
    }
    return texts;
}

} // namespace

// Runs each report's query over a server session holding the hand-worked fixture and compares the
// rows as text. It also checks the opening balance, the audit-level rule and that a failing query
// keeps the rows already loaded.
class ReportRowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void openingBalance_data();
    void openingBalance();
    void auditLevels_data();
    void auditLevels();
    void failingQueryKeepsRows();

private:
    // The rows of a report of the fixture for March 2024.
    QStringList run(TestClient &client, ReportKind kind, ReportRequest request);

    // The fixture client in m_client is shared by rows, openingBalance and failingQueryKeepsRows.
    // auditLevels makes a client on a new account set of this server for each data row.
    TestServer m_server;
    std::unique_ptr<TestClient> m_client;
};

void ReportRowsTest::initTestCase()
{
    // The fixture statements run once on a new account set, and every test except auditLevels
    // reads that same data.
    m_client = std::make_unique<TestClient>(m_server, m_server.newAccountSet());
    for (const QString &statement : report_fixture::statements())
        m_client->exec(statement);
}

QStringList ReportRowsTest::run(TestClient &client, ReportKind kind, ReportRequest request)
{
    // Summaries have no detailDataSet: their rows go into a local table shaped by
    // defineReportColumns through loadSummary. Detail reports open the named dataset of a TDataBb
    // with the report's text instead.
    const ReportInfo &report = reportInfo(kind);
    // The audit levels are read from the client's data on each run, so the request carries the
    // count of the account set being read; auditLevels changes that count per client.
    client.data.loadAuditLevels();
    request.auditLevels = client.data.auditLevels();
    if (report.detailDataSet.isEmpty()) {
        ClientDataSet table;
        defineReportColumns(table, report);
        loadSummary(client.data.service(), table, reportText(kind, request));
        return rowTexts(table, report);
    }
    TDataBb reportData(client.connection);
    ClientDataSet &details = reportData.dataSet(report.detailDataSet);
    details.setCommandText(reportText(kind, request));
    details.open();
    // Only the account detail has a balance column, and it starts from the opening balance. For 现金
    // that is 800 (1000 less the February expense of 200), then 800 − 150 = 650, + 80 = 730, + 500
    // = 1,230, + (−30) = 1,200.
    if (kind == ReportKind::MoneyAccountDetail) {
        const MoneyAccount account = readMoneyAccount(client.data, request.moneyAccount);
        writeRunningBalance(details, reports::openingBalance(client.data, account, request.moneyAccount, request.from,
                                                             request.auditLevels));
    }
    return rowTexts(details, report);
}

void ReportRowsTest::rows_data()
{
    QTest::addColumn<ReportKind>("kind");
    QTest::addColumn<qint64>("account");
    QTest::addColumn<qint64>("category");
    QTest::addColumn<QStringList>("expected");
    // When false, rows() sorts both lists before comparing them.
    QTest::addColumn<bool>("ordered");   // false: lines of one document may come in any order

    // 现金: income 80 + 500 − 30 = 550 and closing 800 + 550 − 150 = 1,200. 工商银行: opening 5000 − 70
    // = 4,930 and expense 500 + 100 = 600; the draft 999 is not counted. 空帐户 is all zero and left
    // out. 旧帐户 shows the January transfer in of 70 as its opening.
    QTest::newRow("现金银行总帐: every account with money, the one without movements too")
        << ReportKind::CashLedger << qint64(0) << qint64(0)
        << QStringList{"现金||800.00|550.00|150.00|1,200.00",
                       "工商银行|6222020200001234567|4,930.00|0.00|600.00|4,330.00",
                       "建设银行|6227|300.00|0.00|0.00|300.00", "旧帐户||70.00|0.00|0.00|70.00"}
        << true;
    // 工商银行 sorts before 现金 in pinyin. The transfer of 3-08 shows as 帐户转出 on one account and 帐户转入
    // on the other, with no number and no payment method.
    QTest::newRow("现金银行明细帐: by account in pinyin order, date and kind; a transfer on both accounts")
        << ReportKind::CashJournal << qint64(0) << qint64(0)
        << QStringList{"工商银行|帐户转出|2024-03-08||0.00|500.00||",
                       "工商银行|采购收货|2024-03-12|CS202403001|0.00|100.00||转帐支票",
                       "现金|费用开支|2024-03-05|KZ202403001|0.00|150.00||现金",
                       "现金|其它收入|2024-03-05|SR202403001|80.00|0.00||现金",
                       "现金|帐户转入|2024-03-08||500.00|0.00||",
                       "现金|销售退货|2024-03-12|XT202403001|-30.00|0.00||现金"}
        << true;
    QTest::newRow("现金银行明细帐 of 现金: running balance across a day of payments and receipts")
        << ReportKind::MoneyAccountDetail << qint64(1) << qint64(0)
        << QStringList{"2024-03-05|费用开支|KZ202403001|0.00|150.00|650.00",
                       "2024-03-05|其它收入|SR202403001|80.00|0.00|730.00",
                       "2024-03-08|帐户转入||500.00|0.00|1,230.00",
                       "2024-03-12|销售退货|XT202403001|-30.00|0.00|1,200.00"}
        << true;
    QTest::newRow("现金银行明细帐 of 建设银行: nothing moved")
        << ReportKind::MoneyAccountDetail << qint64(3) << qint64(0) << QStringList{} << true;
    // 办公费 shows only the March line of 100. The draft of 999 (uFlag 0), the February 200 and the
    // April 40 are all left out.
    QTest::newRow("费用开支及其它收入汇总表: the draft expense left out")
        << ReportKind::IncomeExpenseSummary << qint64(0) << qint64(0)
        << QStringList{"001|办公费|0.00|100.00", "002|差旅费|0.00|50.00", "101|利息收入|80.00|0.00"} << true;
    // The two lines of KZ202403001 share date, kind and number, so their order is not fixed.
    QTest::newRow("费用开支及其它收入明细表: every category")
        << ReportKind::IncomeExpenseLines << qint64(0) << qint64(0)
        << QStringList{"2024-03-05|费用开支|KZ202403001|办公费|0.00|100.00",
                       "2024-03-05|费用开支|KZ202403001|差旅费|0.00|50.00",
                       "2024-03-05|其它收入|SR202403001|利息收入|80.00|0.00"}
        << false;
    // Category 2 is 差旅费 in SRZCLB, so only the 50 line of the voucher is left.
    QTest::newRow("费用开支及其它收入明细表: one category")
        << ReportKind::IncomeExpenseLines << qint64(0) << qint64(2)
        << QStringList{"2024-03-05|费用开支|KZ202403001|差旅费|0.00|50.00"} << true;
    // The one-category detail has no category column: five cells, against six in the lines report.
    QTest::newRow("费用开支及其它收入明细表 of 办公费")
        << ReportKind::CategoryDetail << qint64(0) << qint64(1)
        << QStringList{"2024-03-05|费用开支|KZ202403001|0.00|100.00"} << true;
}

void ReportRowsTest::rows()
{
    QFETCH(ReportKind, kind);
    QFETCH(qint64, account);
    QFETCH(qint64, category);
    QFETCH(QStringList, expected);
    QFETCH(bool, ordered);
    ReportRequest request;
    request.from = report_fixture::From;
    request.to = report_fixture::To;
    request.moneyAccount = account;
    request.category = category;
    QStringList rows = run(*m_client, kind, request);
    if (!ordered) {
        rows.sort();
        expected.sort();
    }
    QCOMPARE(rows, expected);
}

void ReportRowsTest::openingBalance_data()
{
    QTest::addColumn<qint64>("account");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<double>("expected");
    // From 2024-03-06 the movements of 3-05 count as well: 800 − 150 + 80 = 730.
    QTest::newRow("opening amount less an earlier expense") << qint64(1) << report_fixture::From << 800.0;
    QTest::newRow("a day into the period") << qint64(1) << QDate(2024, 3, 6) << 730.0;
    QTest::newRow("opening amount less an earlier transfer") << qint64(2) << report_fixture::From << 4930.0;
    QTest::newRow("before anything moved") << qint64(1) << QDate(2024, 1, 1) << 1000.0;
    // An account that does not exist gives 0.
    QTest::newRow("no such account") << qint64(99) << report_fixture::From << 0.0;
}

void ReportRowsTest::openingBalance()
{
    QFETCH(qint64, account);
    QFETCH(QDate, from);
    QFETCH(double, expected);
    const MoneyAccount read = readMoneyAccount(m_client->data, account);
    // The 1 passed here is the fixture's single audit level.
    QCOMPARE(reports::openingBalance(m_client->data, read, account, from, 1), expected);
}

void ReportRowsTest::auditLevels_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("uFlag");
    QTest::addColumn<bool>("counted");
    // This gives six rows. A voucher counts only when its flag equals the number of levels, so
    // with 2 levels flag 1 is not counted, and with 1 level flag 2 is not counted either.
    for (int levels : {1, 2}) {
        for (int flag : {0, 1, 2}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 levels, uFlag %2").arg(levels).arg(flag)))
                << levels << flag << (flag == levels);
        }
    }
}

// "Audited" is the last audit level: a voucher counts in the cash reports and in the expense
// reports alike once its uFlag reaches the company's number of levels, and in neither before.
void ReportRowsTest::auditLevels()
{
    QFETCH(int, levels);
    QFETCH(int, uFlag);
    QFETCH(bool, counted);
    // A new account set per row keeps the changed fAuditNum and the test voucher out of the shared
    // fixture.
    TestClient client(m_server, m_server.newAccountSet());
    client.exec(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
    client.exec(QStringLiteral("insert into ZH (ID, MC, QCJE) values (1, '现金', 100)"));
    client.exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '001', '办公费', 0)"));
    client.exec(QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, ZHID, JE, uFlag) values "
                               "(1, 'KZ202403001', '2024-03-05', 1, 60, %1)")
                    .arg(uFlag));
    client.exec(QStringLiteral("insert into FYKZ (ZBID, HH, RQ, SRZCLBID, JE) values (1, 1, '2024-03-05', 1, 60)"));
    ReportRequest request;
    request.from = report_fixture::From;
    request.to = report_fixture::To;
    // When the voucher counts: opening 100, expense 60, closing 40. When it does not, the closing
    // balance stays at 100 and the summary lists no category at all.
    QCOMPARE(run(client, ReportKind::CashLedger, request),
             QStringList{counted ? QStringLiteral("现金||100.00|0.00|60.00|40.00")
                                 : QStringLiteral("现金||100.00|0.00|0.00|100.00")});
    QCOMPARE(run(client, ReportKind::IncomeExpenseSummary, request),
             counted ? QStringList{QStringLiteral("001|办公费|0.00|60.00")} : QStringList{});
}

// A query that fails raises an error, since errorOf returns non-empty text. The table still holds
// the three rows from the earlier successful load.
void ReportRowsTest::failingQueryKeepsRows()
{
    const ReportInfo &report = reportInfo(ReportKind::IncomeExpenseSummary);
    ClientDataSet table;
    defineReportColumns(table, report);
    ReportRequest request;
    request.from = report_fixture::From;
    request.to = report_fixture::To;
    loadSummary(m_client->data.service(), table, reportText(report.kind, request));
    QCOMPARE(table.recordCount(), 3);
    QVERIFY(!lm::testing::errorOf([&] { loadSummary(m_client->data.service(), table, QStringLiteral("select * from NOSUCH")); })
                 .isEmpty());
    QCOMPARE(table.recordCount(), 3);
}

QTEST_GUILESS_MAIN(ReportRowsTest)
#include "tst_report_rows.moc"
