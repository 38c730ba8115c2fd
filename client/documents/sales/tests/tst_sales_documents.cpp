// The sales documents over a real server session: an issue saved and audited lowers stock on
// hand, a return taking its lines raises it, a receipt settles audited issues without touching
// the stock ledger, and the cash report drills down into the receipt read-only.
#include "client/documents/trade/tests/TradeDocumentTesting.h"

#include "client/basedata/references/TReferBaseFrm.h"
#include "client/documents/form/ItemPicker.h"
#include "client/documents/sales/SalesDocumentWindows.h"
#include "client/documents/sales/SalesDocuments.h"
#include "client/documents/sales/TfrmKhXx.h"
#include "client/reports/rpt/SummaryReports.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using namespace lm;
using namespace lm::client;
using namespace lm::client::testing;
using lm::testing::ModalDriver;
using lm::testing::doubleClickRow;
using widgets::MessageButton;

namespace {

// The customer as the picker leaves it.
void chooseCustomer(TfrmComDj *form)
{
    // Chooses the seeded customer, ID 1, by name. KHID and aKHMC are the header fields that
    // choosePartner works on.
    choosePartner(form, "KHID", "aKHMC", QStringLiteral("华北书店"));
}

} // namespace

// One server session serves every test, so rows written by one test stay for the next. Tests that
// count stock or ledger rows therefore measure before and after instead of expecting fixed totals.
class SalesDocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Dropping the fixture ends the session after the last test.
    void cleanupTestCase() { m_fixture.reset(); }
    // Clearing here means each test compares only the messages it raised itself.
    void init() { m_fixture->messages.clear(); }

    void issueLowersStockAndReturnRaisesIt();
    void itemCode_data();
    void itemCode();
    void invoiceTypeRatesNewLines();
    void cashPartNeedsMethodAndAccount();
    void receiptSettlesAuditedIssues();
    void receiptAmountRules_data();
    void receiptAmountRules();
    void customerInformation();
    void cashReportOpensTheReceiptReadOnly();

private:
    // A new issue of the given (code, quantity) lines, saved and audited; its number.
    QString auditedIssue(const QList<std::pair<QString, QString>> &lines);
    // Returns the stock-ledger rows of one document number in line order, each as HPID:SL:DJ:Flag,
    // joined by commas. The tests see Flag -1 for goods out and 1 for goods in.
    QString ledgerRows(const QString &number)
    {
        return lm::testing::rowsText(m_fixture->rows(
            QStringLiteral("select HPID, SL, DJ, Flag from Inv_Itemlist where DJBH = '%1' order by HH").arg(number)));
    }

    std::unique_ptr<TradeDocumentSession> m_fixture;
};

void SalesDocumentsTest::initTestCase()
{
    // Seeds one customer with all six detail fields, one warehouse, one account, one payment
    // method on that account, and two items. P01 has JQJ 9 and JJJ 12, while P02 has JQJ 55 and
    // JJJ 10, so the two price columns are easy to tell apart in line checks.
    m_fixture = std::make_unique<TradeDocumentSession>(registerSalesDocumentWindows, std::initializer_list<const char *>{
         "insert into KH (ID, BH, MC, QC, DZ, DH, NSH, KHYH, YHZH) values (1, 'K01', '华北书店', "
         "'华北书店有限公司', '北京市海淀区学院路1号', '010-62345678', '110108000000001', '工商银行海淀支行', "
         "'0200001234567')",
         "insert into CK (ID, XH, MC) values (1, 1, '成品仓')",
         "insert into ZH (ID, MC, YHL, QCJE) values (1, '现金', 0, 1000)",
         "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)",
         "insert into HP (ID, BH, PM, DW, GG, JJ, JQJ, JJJ, ZT) values (1, 'P01', '台历', '本', '大号', 8, 9, 12, 1)",
         "insert into HP (ID, BH, PM, DW, JJ, JQJ, JJJ, ZT) values (2, 'P02', '挂历', '本', 50, 55, 10, 1)",
    });
}

QString SalesDocumentsTest::auditedIssue(const QList<std::pair<QString, QString>> &lines)
{
    TfrmSalOunt form;
    // Add mode is set before show so that the form opens as a new document.
    form.FEditMode = QStringLiteral("A");
    form.show();
    chooseCustomer(&form);
    lm::testing::typeInto(form.edtYWY, QStringLiteral("李四"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The first line already exists on a new form, so each further line needs aInsert.
        if (i > 0)
            form.aInsert->trigger();
        setCell(&form, QStringLiteral("aBH"), lines[i].first);
        setCell(&form, QStringLiteral("SL"), lines[i].second);
    }
    form.aSave->trigger();
    // Audit asks for confirmation, which is why callers clear or compare messages around this
    // call.
    m_fixture->audit(&form);
    const QString number = form.ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
    form.close();
    return number;
}

// The issue's lines take the items' sales prices (cost: the issue price); audited, each line
// goes out of the warehouse. A return takes the issue's lines through 选择单据; one line cut to
// 1 and audited, stock rises by what came back.
void SalesDocumentsTest::issueLowersStockAndReturnRaisesIt()
{
    // Stock is taken as a baseline because earlier tests may already have moved these items.
    const double before1 = m_fixture->stock(1), before2 = m_fixture->stock(2);
    const QString issue = auditedIssue({{QStringLiteral("P01"), QStringLiteral("2")}, {QStringLiteral("P02"), QStringLiteral("3")}});
    QVERIFY(issue.startsWith(QLatin1String("XS")));
    QCOMPARE(m_fixture->messages.texts(), QStringList{"确定要审核此单据吗?"});
    // The lines store SL, DJ and CBDJ: P01 is 2 at 12 with cost 9, and P02 is 3 at 10 with cost
    // 55.
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select D.SL, D.DJ, D.CBDJ from XSKD D inner join XSKDZB M "
                                                                 "on M.ID = D.ZBID where M.DJBH = '%1' order by D.HH")
                                                      .arg(issue))),
             QStringLiteral("2.0:12.0:9.0,3.0:10.0:55.0"));
    // JE is 2 × 12 + 3 × 10 = 54, and uFlag 1 marks the audit.
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select JE, uFlag from XSKDZB where DJBH = '%1'").arg(issue))),
             QStringLiteral("54.0:1"));
    QCOMPARE(ledgerRows(issue), QStringLiteral("1:2.0:12.0:-1,2:3.0:10.0:-1"));
    QCOMPARE(m_fixture->stock(1), before1 - 2);
    QCOMPARE(m_fixture->stock(2), before2 - 3);

    // Cleared so that the return's audit confirmation is counted on its own.
    m_fixture->messages.clear();
    TfrmSalIn form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    chooseCustomer(&form);
    lm::testing::typeInto(form.edtYWY, QStringLiteral("李四"));
    // The driver is armed before the trigger because the refer dialog is modal, and trigger does
    // not return until the dialog closes. The callback picks the first listed issue and confirms.
    ModalDriver driver;
    driver.next<TReferBaseFrm>(QStringLiteral("ReferBaseFrm"), [&](TReferBaseFrm *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("引用销售出库单"));
        dialog->DBGridMasterCellClick(0, 0);
        dialog->btnOk->click();
    });
    form.aRefer->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    ClientDataSet &lines = *form.MxDataSet();
    // The lines are posted so the dataset is out of edit state before they are read.
    lines.post();
    QCOMPARE(lineTexts(lines, {"aBH", "aPM", "SL", "SRCNO", "SRCSEQ"}),
             QStringLiteral("P01 台历 2 %1 1;P02 挂历 3 %1 2").arg(issue));
    lines.first();
    // Only the first line is cut to 1; the second stays at 3.
    setCell(&form, QStringLiteral("SL"), QStringLiteral("1"));
    form.aSave->trigger();
    m_fixture->audit(&form);
    QCOMPARE(m_fixture->messages.texts(), QStringList{"确定要审核此单据吗?"});
    const QString back = form.ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
    QVERIFY(back.startsWith(QLatin1String("XT")));
    // The return's rows carry Flag 1, bringing back P01 1 and P02 3. So P01 ends 2 − 1 = 1 below
    // its baseline, and P02 returns to its baseline.
    QCOMPARE(ledgerRows(back), QStringLiteral("1:1.0:12.0:1,2:3.0:10.0:1"));
    QCOMPARE(m_fixture->stock(1), before1 - 1);
    QCOMPARE(m_fixture->stock(2), before2);

    // Un-audited, the return's rows leave the ledger and the issue's stay.
    m_fixture->messages.answer(MessageButton::Yes);
    form.aUnAudit->trigger();
    QCOMPARE(ledgerRows(back), QString());
    QCOMPARE(ledgerRows(issue), QStringLiteral("1:2.0:12.0:-1,2:3.0:10.0:-1"));
    form.close();
}

void SalesDocumentsTest::itemCode_data()
{
    QTest::addColumn<bool>("issue");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("picks");
    QTest::addColumn<QString>("line");      // aBH HPID DJ CBDJ
    // On an issue, a code with no item makes one picker request for the typed text with products
    // set. The line keeps the code with zero ID and prices.
    QTest::newRow("issue, unknown code") << true << "X99" << QStringList{"X99 products"} << "X99 0 0 0";
    // On a return, the same code makes no picker request.
    QTest::newRow("return, unknown code") << false << "X99" << QStringList() << "X99 0 0 0";
    // A known code on a return still fills ID 1, DJ 12 and CBDJ 9 from P01.
    QTest::newRow("return, item") << false << "P01" << QStringList() << "P01 1 12 9";
}

// A typed code fills the line from its item (price: the sales price; cost: the issue price).
// A code that names no item opens the item picker (products) on an issue; on a return it
// stays as typed and nothing opens.
void SalesDocumentsTest::itemCode()
{
    QFETCH(bool, issue);
    QFETCH(QString, code);
    QFETCH(QStringList, picks);
    QFETCH(QString, line);
    QStringList requests;
    // The stub records each request as its search text plus a products marker. It returns false,
    // so no item is chosen.
    setItemPicker([&](QWidget *, const DocumentItemPick &request) {
        requests << request.searchText + (request.products ? QStringLiteral(" products") : QString());
        return false;
    });
    // The form is held through the base type so one test body serves both forms.
    std::unique_ptr<TfrmComDj> form;
    if (issue)
        form = std::make_unique<TfrmSalOunt>();
    else
        form = std::make_unique<TfrmSalIn>();
    form->FEditMode = QStringLiteral("A");
    form->show();
    setCell(form.get(), QStringLiteral("aBH"), code);
    QCOMPARE(requests, picks);
    QCOMPARE(lineTexts(*form->MxDataSet(), {"aBH", "HPID", "DJ", "CBDJ"}), line);
    QVERIFY(m_fixture->messages.texts().isEmpty());
    // A No is queued before closing the unsaved form, to answer any question the close asks.
    m_fixture->messages.answer(MessageButton::No);
    form->close();
    // Resets the picker so later tests do not reach this stub.
    setItemPicker({});
}

// The issue's invoice type sets FPLX and the tax rate of lines entered after it; lines already
// entered keep theirs.
void SalesDocumentsTest::invoiceTypeRatesNewLines()
{
    TfrmSalOunt form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("P01"));
    // QComboBox emits activated only for user choices and not for setCurrentIndex, so the test
    // emits it to run the form's handler.
    form.cbFPLX->setCurrentIndex(2);
    emit form.cbFPLX->activated(2);
    QCOMPARE(form.ZbDataSet()->fieldByName(QStringLiteral("FPLX"))->asInteger(), 3);
    form.aInsert->trigger();
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("P02"));
    // P01 was entered before the change and keeps 0% and 12.00. P02 was entered after it and gets
    // 17%, so 10 × 1.17 = 11.70.
    QCOMPARE(lineTexts(*form.MxDataSet(), {"NSL", "cJE"}), QStringLiteral("0% 12.00;17% 11.70"));
    m_fixture->messages.answer(MessageButton::No);
    form.close();
}

// A cash part needs a method and an account; without one both are cleared at save.
void SalesDocumentsTest::cashPartNeedsMethodAndAccount()
{
    TfrmSalOunt form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    form.aRefer->trigger();
    // Running 选择单据 before choosing a customer only shows the customer prompt.
    QCOMPARE(m_fixture->messages.texts(), QStringList{"请先录入客户资料。"});
    m_fixture->messages.clear();
    chooseCustomer(&form);
    lm::testing::typeInto(form.edtYWY, QStringLiteral("李四"));
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("P01"));
    lm::testing::typeInto(form.edtXSJE, QStringLiteral("12"));
    // A nonzero cash amount enables the method and account choices.
    QVERIFY(form.cbSFKFS->isEnabled() && form.cbZH->isEnabled());
    form.ZbDataSet()->fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(1);
    form.aSave->trigger();
    // A method without an account blocks the save with the account message. aSave stays enabled
    // because nothing was saved.
    QCOMPARE(m_fixture->messages.texts(), QStringList{"收款账户不能为空！"});
    QVERIFY(form.aSave->isEnabled());

    lm::testing::typeInto(form.edtXSJE, QStringLiteral("0"));
    // Setting the cash back to zero disables the method choice.
    QVERIFY(!form.cbSFKFS->isEnabled());
    form.aSave->trigger();
    const QString number = form.ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
    // The saved row has method, account and cash all at 0, even though method 1 was set earlier.
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select SFKFSID, ZHID, XSJE from XSKDZB where DJBH = '%1'").arg(number))),
             QStringLiteral("0:0:0.0"));
    form.close();
}

// Issues with 50 and 70 open and 结算金额 100: the receipt takes 50 and 50. Audited and
// un-audited under the number of an issue, it leaves that issue's ledger rows alone; the next
// listing shows only what is still open.
void SalesDocumentsTest::receiptSettlesAuditedIssues()
{
    // P02 sells at 10, so 5 and 7 pieces give issues of 50 and 70.
    const QString first = auditedIssue({{QStringLiteral("P02"), QStringLiteral("5")}});   // 50
    const QString second = auditedIssue({{QStringLiteral("P02"), QStringLiteral("7")}});  // 70
    const QString firstRows = ledgerRows(first);
    // The total ledger row count is recorded to show later that the receipt adds no rows.
    const qint64 ledger = m_fixture->scalar(QStringLiteral("select count(*) from Inv_Itemlist")).toLongLong();
    m_fixture->messages.clear();

    TfrmXssk form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    // The receipt's own number also starts with XS.
    QVERIFY(form.ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString().startsWith(QLatin1String("XS")));
    form.aRefer->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"请先录入客户资料。"});
    chooseCustomer(&form);
    ClientDataSet &header = *form.ZbDataSet();
    // The receipt takes the first issue's number, to show that sharing a number does not make its
    // audit touch that issue's ledger rows.
    header.fieldByName(QStringLiteral("DJBH"))->setAsString(first);
    header.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(1);
    header.fieldByName(QStringLiteral("ZHID"))->setAsInteger(1);
    QStringList listed;
    ModalDriver driver;
    driver.next<TReferSkFkFrm>(QStringLiteral("ReferSkFkFrm"), [&](TReferSkFkFrm *dialog) {
        // The range starts yesterday so that the issues saved today fall inside it.
        dialog->dtpFrom->setValue(Clock::today().addDays(-1));
        for (dialog->cdsMaster->first(); !dialog->cdsMaster->eof(); dialog->cdsMaster->next())
            listed << dialog->cdsMaster->fieldByName(QStringLiteral("DJBH"))->asString();
        // Rows are clicked by their place in the listing, so issues left by other tests in the
        // list do not matter.
        dialog->DBGridMasterCellClick(listed.indexOf(first), 0);
        dialog->DBGridMasterCellClick(listed.indexOf(second), 0);
        dialog->btnOk->click();
    });
    form.aRefer->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QVERIFY(listed.contains(first) && listed.contains(second));
    // Each line shows its issue total JE and its open amount aWSJE, which are 50 and 70.
    QCOMPARE(lineTexts(*form.MxDataSet(), {"SRCBillNo", "JE", "aWSJE"}),
             QStringLiteral("%1 50.00 50;%2 70.00 70").arg(first, second));

    m_fixture->messages.clear();
    form.aSave->trigger();
    // Saving with no settlement amount is refused.
    QCOMPARE(m_fixture->messages.texts(), QStringList{"结算金额不能为零!"});
    form.edtYFJE->setFocus();
    lm::testing::typeInto(form.edtYFJE, QStringLiteral("100"));
    // amountLeft for YFJE is called directly after typing, and after it FKJE holds the typed 100.
    form.amountLeft(QStringLiteral("YFJE"));
    QCOMPARE(header.fieldByName(QStringLiteral("FKJE"))->asFloat(), 100.0);
    form.aSave->trigger();
    // The 100 is spread in line order: 50 settles the first issue in full, and the remaining 50
    // goes to the second issue, leaving 20 of its 70 open.
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select D.SRCNO, D.JE, D.FKJE from XSSK D inner join XSSKZB M "
                                                                 "on M.ID = D.ZBID where M.DJBH = '%1' order by D.HH")
                                                      .arg(first))),
             QStringLiteral("%1:50.0:50.0,%2:70.0:50.0").arg(first, second));
    m_fixture->audit(&form);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select uFlag from XSSKZB where DJBH = '%1'").arg(first)).toInt(), 1);
    // Audit leaves the ledger row count unchanged.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from Inv_Itemlist")).toLongLong(), ledger);
    m_fixture->messages.answer(MessageButton::Yes);
    form.aUnAudit->trigger();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select uFlag from XSSKZB where DJBH = '%1'").arg(first)).toInt(), 0);
    // After un-audit, the first issue's ledger rows match those read before the receipt, and the
    // count is still the baseline.
    QCOMPARE(ledgerRows(first), firstRows);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from Inv_Itemlist")).toLongLong(), ledger);
    form.close();

    // Settled in full, the first issue leaves the list; the second shows 50 of 70 received.
    TfrmXssk next;
    next.FEditMode = QStringLiteral("A");
    next.show();
    chooseCustomer(&next);
    QStringList open;
    ModalDriver again;
    again.next<TReferSkFkFrm>(QStringLiteral("ReferSkFkFrm"), [&](TReferSkFkFrm *dialog) {
        dialog->dtpFrom->setValue(Clock::today().addDays(-1));
        for (dialog->cdsMaster->first(); !dialog->cdsMaster->eof(); dialog->cdsMaster->next())
            open << dialog->cdsMaster->fieldByName(QStringLiteral("DJBH"))->asString() + u':'
                        + dialog->cdsMaster->fieldByName(QStringLiteral("YSJE1"))->displayText();
        dialog->reject();
    });
    next.aRefer->trigger();
    QVERIFY2(again.finished(), qPrintable(again.failures().join(u'\n')));
    QVERIFY2(!open.join(u',').contains(first + u':'), qPrintable(open.join(u',')));
    // The received 50 may be displayed as 50 or 50.00, so both forms pass.
    QVERIFY2(open.contains(second + QStringLiteral(":50")) || open.contains(second + QStringLiteral(":50.00")),
             qPrintable(open.join(u',')));
    m_fixture->messages.answer(MessageButton::No);
    next.close();
}

void SalesDocumentsTest::receiptAmountRules_data()
{
    // Adds the shared settlement-amount rows under this label.
    addSettlementAmountRows("received 990");
}

void SalesDocumentsTest::receiptAmountRules()
{
    // Runs the shared settlement-amount check on the receipt window.
    m_fixture->checkSettlementAmountRule<TfrmXssk>();
}

// 客户资料(&K) shows the header customer's details.
void SalesDocumentsTest::customerInformation()
{
    TfrmSalOunt form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    chooseCustomer(&form);
    QStringList shown;
    ModalDriver driver;
    driver.next<TfrmKhXx>(QStringLiteral("frmKhXx"), [&](TfrmKhXx *dialog) {
        // Each detail is read back through shown, in the order of the seeded columns.
        for (const char *field : {"QC", "DZ", "DH", "NSH", "KHYH", "YHZH"})
            shown << dialog->shown(QLatin1String(field));
        dialog->btnClose->click();
    });
    form.aKhxx->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    // The six values must equal those in the seeded customer row.
    QCOMPARE(shown, (QStringList{"华北书店有限公司", "北京市海淀区学院路1号", "010-62345678", "110108000000001",
                                 "工商银行海淀支行", "0200001234567"}));
    m_fixture->messages.answer(MessageButton::No);
    form.close();
}

// "现金银行明细帐": a double click on the receipt's row opens it in its window, read-only.
void SalesDocumentsTest::cashReportOpensTheReceiptReadOnly()
{
    const QString number = QStringLiteral("XS%10099").arg(Clock::today().toString(QStringLiteral("yyyyMM")));
    // Writes an audited receipt straight into the tables, with JE, YFJE and FKJE all 30. The
    // header ID is the number without its first two characters, and the line's ZBID reuses that ID
    // so the two rows join.
    m_fixture->exec(QStringLiteral("insert into XSSKZB (ID, DJBH, RQ, KHID, SFKFSID, ZHID, JE, YFJE, FKJE, ZK, uFlag) "
                                   "values (%1, '%2', '%3', 1, 1, 1, 30, 30, 30, 100, 1)")
                        .arg(number.mid(2)).arg(number, Clock::today().toString(Qt::ISODate)));
    m_fixture->exec(QStringLiteral("insert into XSSK (ZBID, HH, DDID, SRCBillNo, SRCNO, JE, YSJE, FKJE, DJBH) "
                                   "values (%1, 1, 1, 'XS000', 'XS000', 30, 0, 30, '%2')").arg(number.mid(2)).arg(number));
    TFrmRptSzLsz report;
    // cashReportRow gives the row of the 销售收款 entry and is negative when none is found. On
    // failure, the message text lists the messages raised.
    const int row = cashReportRow(report, QStringLiteral("销售收款"));
    QVERIFY2(row >= 0, qPrintable(m_fixture->messages.texts().join(u'|')));

    QString mode, shown, customer;
    int lines = -1;
    // usable starts as true and readOnly as false, so the test also fails if the callback never
    // runs.
    bool readOnly = false, usable = true;
    ModalDriver driver;
    driver.next<TfrmXssk>(QStringLiteral("frmXssk"), [&](TfrmXssk *receipt) {
        mode = receipt->FEditMode;
        shown = receipt->DBEditBillNo->text();
        customer = receipt->edtKH->text();
        lines = receipt->MxDataSet()->recordCount();
        readOnly = receipt->ZbDataSet()->isReadOnly() && receipt->MxDataSet()->isReadOnly();
        // Save, new and 收款 must all be disabled in the opened receipt.
        usable = receipt->aSave->isEnabled() || receipt->aNew->isEnabled() || receipt->aZdfk->isEnabled();
        receipt->reject();
    });
    // The double click opens the receipt through the windows registered in initTestCase.
    doubleClickRow(report.grid(), row);
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    // The receipt must open in view mode V with the inserted number, the seeded customer and its
    // single line.
    QCOMPARE(mode, QStringLiteral("V"));
    QCOMPARE(shown, number);
    QCOMPARE(customer, QStringLiteral("华北书店"));
    QCOMPARE(lines, 1);
    QVERIFY(readOnly);
    QVERIFY(!usable);
}

QTEST_MAIN(SalesDocumentsTest)
#include "tst_sales_documents.moc"
