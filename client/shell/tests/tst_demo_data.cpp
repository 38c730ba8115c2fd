// The shipped demo file on a new account set, imported as the first start imports it: the
// documents it holds read as if a clerk had entered and audited them.
#include "ShellFixture.h"

#include "client/data/BusinessFunctions.h"
#include "client/data/SqlText.h"
#include "client/data/TData.h"
#include "client/data/sql/Documents.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/documents/purchase/PurchaseDocumentWindows.h"
#include "client/documents/sales/SalesDocumentWindows.h"
#include "client/reports/rpt/DetailReports.h"
#include "client/reports/rpt/ReportWindows.h"
#include "client/shell/DemoData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/WindowRegistry.h"

#include <QTest>

using namespace lm;
using namespace lm::client;
using lm::testing::ModalDriver;
using lm::testing::doubleClickRow;
using lm::testing::gridRows;

namespace {

// The demo documents lie in October and November 2026.
const QDate kFrom(2026, 10, 1);
const QDate kTo(2026, 11, 30);

} // namespace

class DemoDataTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fixture.reset(); }
    void bankDetailOpensPaymentAndReceipt();
    void ledgerRowsAreWhatAnAuditPosts_data();
    void ledgerRowsAreWhatAnAuditPosts();
    void stockOnHandIsReceiptsLessIssues();
    void newNumbersFollowTheDemoOnes_data();
    void newNumbersFollowTheDemoOnes();

private:
    // A document's stock-ledger rows, one text per row, by line number.
    QString ledgerRows(const QString &number);

    std::unique_ptr<ShellFixture> m_fixture;
};

void DemoDataTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->logIn();
    // Numbers this set issued in a demo month to documents it has since deleted: a counter
    // moves on past the demo's numbers but never back.
    m_fixture->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('FYKZ202611', 2), ('QTSR202611', 5)"));
    QVERIFY(shell::importDemoData(m_fixture->data, m_fixture->paths.demoFile()));
    // The server took every line: none was skipped as refused.
    const struct { const char *table; int rows; } counts[] = {
        {"HP", 4}, {"Pub_ItemType", 2}, {"FYKZZB", 3}, {"QTSRZB", 2}, {"YHCKQK", 1}, {"CGSHZB", 1}, {"CGFK", 1},
        {"XSKDZB", 1}, {"XSSK", 1}, {"Inv_Itemlist", 4}, {"MaxBillNo", 8},
    };
    for (const auto &count : counts)
        QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(count.table))).toInt(),
                 count.rows);
    registerReportWindows(widgets::WindowRegistry::instance());
    registerPurchaseDocumentWindows(widgets::WindowRegistry::instance());
    registerSalesDocumentWindows(widgets::WindowRegistry::instance());
}

// The bank account's detail over the demo period lists the payment to the supplier and the
// customer's receipt; a double click opens each in its window, read-only.
void DemoDataTest::bankDetailOpensPaymentAndReceipt()
{
    TfrmBbXjyhMx detail(2, kFrom, kTo);
    detail.show();
    QCOMPARE(gridRows(detail.grid()),
             (QStringList{"2026-10-09|其它收入|SR2026100001|8,000.00|0.00|108,000.00",
                          "2026-10-10|费用开支|KZ2026100001|0.00|6,000.00|102,000.00",
                          "2026-10-26|帐户转出||0.00|3,000.00|99,000.00",
                          "2026-11-03|采购付款|CF2026110001|0.00|4,150.00|94,850.00",
                          "2026-11-06|销售收款|XS2026110001|3,270.00|0.00|98,120.00"}));

    const struct { const char *date; const char *window; const char *number; int lines; } documents[] = {
        {"2026-11-03", "frmCgfk", "CF2026110001", 1},
        {"2026-11-06", "frmXssk", "XS2026110001", 1},
    };
    for (const auto &document : documents) {
        QString mode, number;
        int lines = -1;
        bool readOnly = false;
        ModalDriver driver;
        driver.next<TfrmComDj>(QLatin1String(document.window), [&](TfrmComDj *form) {
            mode = form->FEditMode;
            number = form->ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
            lines = form->MxDataSet()->recordCount();
            readOnly = form->ZbDataSet()->isReadOnly() && form->MxDataSet()->isReadOnly();
            form->reject();
        });
        QVERIFY2(doubleClickRow(detail.grid(), QLatin1String(document.date)),
                 qPrintable(QStringLiteral("no row %1").arg(QLatin1String(document.date))));
        QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
        QCOMPARE(mode, QStringLiteral("V"));
        QCOMPARE(number, QLatin1String(document.number));
        QCOMPARE(lines, document.lines);
        QVERIFY(readOnly);
    }
    QCOMPARE(m_fixture->messages.texts(), QStringList());
    detail.reject();
}

QString DemoDataTest::ledgerRows(const QString &number)
{
    return lm::testing::rowsText(m_fixture->rows(QStringLiteral("select RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, "
                                                                "CustVendID, Employee, CKID, F1 from Inv_Itemlist "
                                                                "where DJBH = %1 order by HH")
                                                     .arg(SqlText::quote(number))),
                                 QStringLiteral("|"), QStringLiteral(";"), QString());
}

void DemoDataTest::ledgerRowsAreWhatAnAuditPosts_data()
{
    QTest::addColumn<QString>("headerTable");
    QTest::addColumn<QString>("number");
    QTest::newRow("purchase receipt") << QStringLiteral("CGSHZB") << QStringLiteral("CS2026100001");
    QTest::newRow("sales issue") << QStringLiteral("XSKDZB") << QStringLiteral("XS2026100001");
}

// Un-auditing removes a document's ledger rows and auditing writes them again: the demo's own
// rows are exactly those.
void DemoDataTest::ledgerRowsAreWhatAnAuditPosts()
{
    QFETCH(QString, headerTable);
    QFETCH(QString, number);
    const QString shipped = ledgerRows(number);
    QCOMPARE(shipped.count(u';'), 1);
    m_fixture->exec(sql::stockLedgerRemoval(number));
    QVERIFY(ledgerRows(number).isEmpty());
    m_fixture->exec(sql::stockLedgerPosting(headerTable, number, false));
    QCOMPARE(ledgerRows(number), shipped);
}

void DemoDataTest::stockOnHandIsReceiptsLessIssues()
{
    ClientDataSet &tmp = m_fixture->data.Tmp();
    // 0101: 20 received, 12 sold; 0201: 50 received, 30 sold; 0102 never moved.
    QCOMPARE(StockOnHand(QStringLiteral("1"), QStringLiteral("2026-11-30"), QStringLiteral("1"), tmp), 8.0);
    QCOMPARE(StockOnHand(QStringLiteral("3"), QStringLiteral("2026-11-30"), QStringLiteral("1"), tmp), 20.0);
    QCOMPARE(StockOnHand(QStringLiteral("2"), QStringLiteral("2026-11-30"), QStringLiteral("1"), tmp), 0.0);
    // Before the sale only the receipt counts.
    QCOMPARE(StockOnHand(QStringLiteral("1"), QStringLiteral("2026-10-19"), QStringLiteral("1"), tmp), 20.0);
}

void DemoDataTest::newNumbersFollowTheDemoOnes_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("counterKey");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("number");
    const char *const rows[][4] = {
        {"KZ", "FYKZ", "2026-10-31", "KZ2026100002"}, {"KZ", "FYKZ", "2026-11-30", "KZ2026110003"},
        {"SR", "QTSR", "2026-10-01", "SR2026100002"}, {"SR", "QTSR", "2026-11-15", "SR2026110005"},
        {"CS", "CGSH", "2026-10-20", "CS2026100002"}, {"XS", "XSKD", "2026-10-20", "XS2026100002"},
        {"CF", "CGFK", "2026-11-03", "CF2026110002"}, {"XS", "XSSK", "2026-11-06", "XS2026110002"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[3]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                              << QString::fromLatin1(row[2]) << QString::fromLatin1(row[3]);
}

// A document typed in a demo month takes the number after the demo's last one.
void DemoDataTest::newNumbersFollowTheDemoOnes()
{
    QFETCH(QString, prefix);
    QFETCH(QString, counterKey);
    QFETCH(QString, date);
    QFETCH(QString, number);
    QCOMPARE(NextBillNo(prefix, date, counterKey, m_fixture->data.Tmp()), number);
}

QTEST_MAIN(DemoDataTest)
#include "tst_demo_data.moc"
