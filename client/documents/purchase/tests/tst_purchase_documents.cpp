// The purchase documents over a real server session: a receipt saved and audited raises stock
// on hand, a return taking its lines lowers it, a payment settles audited receipts, and the
// cash report drills down into the payment read-only.
#include "client/documents/trade/tests/TradeDocumentTesting.h"

#include "client/basedata/references/TReferBaseFrm.h"
#include "client/documents/purchase/PurchaseDocumentWindows.h"
#include "client/documents/purchase/PurchaseDocuments.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace lm;
using namespace lm::client;
using namespace lm::client::testing;
using lm::testing::ModalDriver;
using lm::testing::doubleClickRow;
using widgets::MessageButton;

namespace {

// The supplier as the picker leaves it.
void chooseSupplier(TfrmComDj *form)
{
    // Puts the seeded supplier row (ID 1, 华东纸业) into the header's GYSID and aGYSMC.
    choosePartner(form, "GYSID", "aGYSMC", QStringLiteral("华东纸业"));
}

} // namespace

// All tests share one server session from initTestCase, and rows a test adds stay for later tests
// unless it deletes them, so stock and receipt checks work from readings and numbers taken inside
// each test.
class PurchaseDocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fixture.reset(); }
    // Each test starts with an empty message log, so a compare on messages.texts() lists only what
    // that test produced.
    void init() { m_fixture->messages.clear(); }

    void receiptRaisesStockAndReturnLowersIt();
    void receiptTakesTheSuppliersOrders();
    void invoiceTypeSetsTaxRates();
    void cashPartNeedsMethodAndAccount();
    void paymentSettlesAuditedReceipts();
    void paymentAmountRules_data();
    void paymentAmountRules();
    void cashReportOpensThePaymentReadOnly();

private:
    // A new receipt of two items (2 × M01, 3 × M02), saved and audited; its number.
    QString auditedReceipt();

    // Owns the session for the whole run; the reset in cleanupTestCase destroys it after the last
    // test.
    std::unique_ptr<TradeDocumentSession> m_fixture;
};

void PurchaseDocumentsTest::initTestCase()
{
    // The registry callback lets the session open the purchase windows by class name, which the
    // cash report drill-down needs. The seed has one supplier, warehouse 1, account 1 with QCJE
    // 1000, a settlement method tied to that account, and items M01 (JJ 120) and M02 (JJ 80),
    // whose JJ values are the line prices the tests expect.
    m_fixture = std::make_unique<TradeDocumentSession>(registerPurchaseDocumentWindows, std::initializer_list<const char *>{
         "insert into GYS (ID, BH, MC) values (1, 'G01', '华东纸业')",
         "insert into CK (ID, XH, MC) values (1, 1, '原料仓')",
         "insert into ZH (ID, MC, YHL, QCJE) values (1, '现金', 0, 1000)",
         "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)",
         "insert into HP (ID, BH, PM, DW, GG, JJ, ZT, IsMaterial) values (1, 'M01', '铜版纸', '令', 'A4', 120, 1, 1)",
         "insert into HP (ID, BH, PM, DW, JJ, ZT, IsMaterial) values (2, 'M02', '油墨', '桶', 80, 1, 1)",
    });
}

QString PurchaseDocumentsTest::auditedReceipt()
{
    // Mode "A" makes the form start a new document; the receipt needs a supplier and YWY to pass
    // its mustFields.
    TfrmPurIn form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    chooseSupplier(&form);
    lm::testing::typeInto(form.edtYWY, QStringLiteral("张三"));
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("M01"));
    setCell(&form, QStringLiteral("SL"), QStringLiteral("2"));
    // aInsert adds the second line, and setCell then edits that new current line.
    form.aInsert->trigger();
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("M02"));
    setCell(&form, QStringLiteral("SL"), QStringLiteral("3"));
    form.aSave->trigger();
    // The audit's confirmation text stays in the message log, which callers compare.
    m_fixture->audit(&form);
    // The number is read before close, while the header still holds the saved record.
    const QString number = form.ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
    form.close();
    return number;
}

// The receipt's lines take the items' purchase prices; audited, stock on hand rises by each
// quantity. A return takes the receipt's lines through 选择单据 (full quantities, back
// references); one line cut to 1 and audited, stock falls by what went back, and the
// receipt's dialog then shows the part referenced.
void PurchaseDocumentsTest::receiptRaisesStockAndReturnLowersIt()
{
    // Stock is read per item ID first, since earlier tests may already have raised it.
    const double before1 = m_fixture->stock(1), before2 = m_fixture->stock(2);
    const QString receipt = auditedReceipt();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"确定要审核此单据吗?"});
    // Inv_Itemlist rows as HPID:SL:DJ:Flag in HH order: both lines carry the JJ prices and Flag 1.
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(
                 QStringLiteral("select HPID, SL, DJ, Flag from Inv_Itemlist where DJBH = '%1' order by HH").arg(receipt))),
             QStringLiteral("1:2.0:120.0:1,2:3.0:80.0:1"));
    QCOMPARE(m_fixture->stock(1), before1 + 2);
    QCOMPARE(m_fixture->stock(2), before2 + 3);

    m_fixture->messages.clear();
    TfrmPurOut form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    chooseSupplier(&form);
    lm::testing::typeInto(form.edtYWY, QStringLiteral("张三"));
    // The driver handles the ReferBaseFrm that aRefer opens modally and picks the first listed
    // receipt; finished() fails the test if that dialog never came.
    ModalDriver driver;
    driver.next<TReferBaseFrm>(QStringLiteral("ReferBaseFrm"), [&](TReferBaseFrm *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("引用采购入库单"));
        dialog->DBGridMasterCellClick(0, 0);
        dialog->btnOk->click();
    });
    form.aRefer->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    ClientDataSet &lines = *form.MxDataSet();
    // Any pending line edit is posted before the lines are read and changed.
    lines.post();
    QCOMPARE(lineTexts(lines, {"aBH", "aPM", "SL", "DJ", "SRCNO", "SRCSEQ"}),
             QStringLiteral("M01 铜版纸 2 120 %1 1;M02 油墨 3 80 %1 2").arg(receipt));
    lines.first();
    // Returning 1 of the 2 M01 and all 3 M02: item 1 ends at before + 2 - 1, item 2 at before + 3
    // - 3.
    setCell(&form, QStringLiteral("SL"), QStringLiteral("1"));
    form.aSave->trigger();
    m_fixture->audit(&form);
    QCOMPARE(m_fixture->messages.texts(), QStringList{"确定要审核此单据吗?"});
    QCOMPARE(m_fixture->stock(1), before1 + 1);
    QCOMPARE(m_fixture->stock(2), before2);
    form.close();

    // What is left of the receipt: its first line, 1 of 2 referenced.
    TReferBaseFrm dialog;
    // The same three tables TfrmPurOut's reference uses; the receipt keeps one open line, M01 with
    // 2 received and 1 in HaverefSL, while the fully returned M02 drops out.
    dialog.SetSourceHeaderTable(QStringLiteral("CGSHZB"));
    dialog.SetSourceLineTable(QStringLiteral("CGSH"));
    dialog.SetTargetLineTable(QStringLiteral("CGTH"));
    dialog.show();
    QCOMPARE(dialog.cdsMaster->recordCount(), 1);
    QCOMPARE(lineTexts(*dialog.cdsDetail, {"aBH", "SL", "HaverefSL"}), QStringLiteral("M01 2 1"));
}

// 选择单据 of a receipt: only with a supplier; the order's lines come in with the order's
// quantity and price (the item code first fills the item), and the order is then referenced.
void PurchaseDocumentsTest::receiptTakesTheSuppliersOrders()
{
    // The order is dated today and carries uFlag 1, the value an audit leaves; its JE 90 is the 6
    // × 15 of its single line.
    const QString today = Clock::today().toString(Qt::ISODate);
    m_fixture->exec(QStringLiteral("insert into CGDDZB (ID, DJBH, RQ, GYSID, JE, YWY, uFlag) values (1, 'CD0001', '%1', 1, 90, '王五', 1)").arg(today));
    m_fixture->exec(QStringLiteral("insert into CGDD (ZBID, HH, HPID, SL, DJ, DJBH) values (1, 1, 2, 6, 15, 'CD0001')"));
    TfrmPurIn form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    // Before a supplier is chosen the reference stops with the supplier's message and opens no
    // dialog.
    form.aRefer->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"请先录入供应商资料。"});
    chooseSupplier(&form);
    lm::testing::typeInto(form.edtYWY, QStringLiteral("张三"));
    QString title;
    ModalDriver driver;
    driver.next<TRef_DdFrm>(QStringLiteral("Ref_DdFrm"), [&](TRef_DdFrm *dialog) {
        // Records the dialog title together with the supplier name the form passed in as partner
        // text.
        title = dialog->windowTitle() + u' ' + dialog->edtPartner->text();
        dialog->DBGridMasterCellClick(0, 0);
        dialog->btnOk->click();
    });
    form.aRefer->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QCOMPARE(title, QStringLiteral("引用订单 华东纸业"));
    form.aSave->trigger();
    // The log still holds only the earlier supplier message, since it is not cleared in between,
    // so the save raised nothing new.
    QCOMPARE(m_fixture->messages.texts(), QStringList{"请先录入供应商资料。"});
    const QString number = form.ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(
                 QStringLiteral("select HPID, SL, DJ, SRCNO, SRCSEQ from CGSH where DJBH = '%1' order by HH").arg(number))),
             QStringLiteral("2:6.0:15.0:CD0001:1"));
    form.close();
    // The order is removed so later tests do not find it in the reference dialogs.
    m_fixture->exec(QStringLiteral("delete from CGDDZB"));
    m_fixture->exec(QStringLiteral("delete from CGDD"));
}

void PurchaseDocumentsTest::invoiceTypeSetsTaxRates()
{
    TfrmPurIn form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    // Two lines at 120 and 80 before any invoice type is picked; no supplier is needed because
    // nothing is saved.
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("M01"));
    form.aInsert->trigger();
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("M02"));
    // Index 2 is the third type, so FPLX becomes 3 by the index + 1 rule in sZbDataChange.
    form.cbFPLX->setCurrentIndex(2);
    emit form.cbFPLX->activated(2);
    QCOMPARE(form.ZbDataSet()->fieldByName(QStringLiteral("FPLX"))->asInteger(), 3);
    // Both lines now hold NSL 17%: 140.40 is 120 plus 17% and 93.60 is 80 plus 17%.
    QCOMPARE(lineTexts(*form.MxDataSet(), {"NSL", "cJE"}), QStringLiteral("17% 140.40;17% 93.60"));
    form.aInsert->trigger();
    // A line added after the change also starts at 17.
    QCOMPARE(form.MxDataSet()->fieldByName(QStringLiteral("NSL"))->asFloat(), 17.0);
    // Answering No to the save prompt on close discards the new document, so the header ends out
    // of insert state.
    m_fixture->messages.answer(MessageButton::No);
    form.close();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"是否保存对当前资料的修改?"});
    QVERIFY(!form.ZbDataSet()->isInserting());
}

// A cash part needs a method and an account; without one both are cleared at save.
void PurchaseDocumentsTest::cashPartNeedsMethodAndAccount()
{
    TfrmPurIn form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    chooseSupplier(&form);
    lm::testing::typeInto(form.edtYWY, QStringLiteral("张三"));
    setCell(&form, QStringLiteral("aBH"), QStringLiteral("M01"));
    // A non-zero XFJE enables the method combo, and save is refused with the method message; aSave
    // stays enabled because nothing was stored.
    lm::testing::typeInto(form.edtXFJE, QStringLiteral("50"));
    QVERIFY(form.cbSFKFS->isEnabled());
    form.aSave->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"结算方式不能为空！"});
    QVERIFY(form.aSave->isEnabled());

    // Zero cash disables the combo; the SFKFSID set after that is still dropped at save, and ZHID
    // and XFJE are stored as 0 as well.
    lm::testing::typeInto(form.edtXFJE, QStringLiteral("0"));
    QVERIFY(!form.cbSFKFS->isEnabled());
    form.ZbDataSet()->fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(1);
    form.aSave->trigger();
    const QString number = form.ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select SFKFSID, ZHID, XFJE from CGSHZB where DJBH = '%1'").arg(number))),
             QStringLiteral("0:0:0.0"));
    form.close();
}

// Picked audited receipts become lines; 结算金额 spreads over them in order at save, and the
// payment's audit writes nothing to the stock ledger.
void PurchaseDocumentsTest::paymentSettlesAuditedReceipts()
{
    // Each receipt totals 2 × 120 + 3 × 80 = 480.
    const QString first = auditedReceipt();    // 480
    const QString second = auditedReceipt();   // 480
    // The ledger row count before the payment; the payment's audit must leave it unchanged.
    const qint64 ledger = m_fixture->scalar(QStringLiteral("select count(*) from Inv_Itemlist")).toLongLong();
    m_fixture->messages.clear();

    TfrmCgfk form;
    form.FEditMode = QStringLiteral("A");
    form.show();
    QCOMPARE(form.MxDataSet()->recordCount(), 0);
    form.aRefer->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"请先录入供应商资料。"});
    chooseSupplier(&form);
    ClientDataSet &header = *form.ZbDataSet();
    // Method and account 1 come from the seeded rows and are set directly on the header.
    header.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(1);
    header.fieldByName(QStringLiteral("ZHID"))->setAsInteger(1);
    QStringList listed;
    ModalDriver driver;
    driver.next<TReferSkFkFrm>(QStringLiteral("ReferSkFkFrm"), [&](TReferSkFkFrm *dialog) {
        // Moving the from date back a day lists today's receipts; rows are clicked by their
        // position among the listed numbers, since receipts from earlier tests are listed too.
        dialog->dtpFrom->setValue(Clock::today().addDays(-1));
        for (dialog->cdsMaster->first(); !dialog->cdsMaster->eof(); dialog->cdsMaster->next())
            listed << dialog->cdsMaster->fieldByName(QStringLiteral("DJBH"))->asString();
        dialog->DBGridMasterCellClick(listed.indexOf(first), 0);
        dialog->DBGridMasterCellClick(listed.indexOf(second), 0);
        dialog->btnOk->click();
    });
    form.aRefer->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QVERIFY(listed.contains(first) && listed.contains(second));

    m_fixture->messages.clear();
    form.aSave->trigger();
    // With no amount entered the save is refused.
    QCOMPARE(m_fixture->messages.texts(), QStringList{"结算金额不能为零!"});
    form.edtYFJE->setFocus();
    lm::testing::typeInto(form.edtYFJE, QStringLiteral("600"));
    // After amountLeft for YFJE the header FKJE holds the 600 typed.
    form.amountLeft(QStringLiteral("YFJE"));
    QCOMPARE(header.fieldByName(QStringLiteral("FKJE"))->asFloat(), 600.0);
    form.aSave->trigger();
    // The log still holds only the first refusal, so this save went through.
    QCOMPARE(m_fixture->messages.texts(), QStringList{"结算金额不能为零!"});
    const QString number = header.fieldByName(QStringLiteral("DJBH"))->asString();
    // 600 spreads in line order: the first 480 receipt is paid in full, and the second takes the
    // remaining 600 - 480 = 120.
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select SRCNO, JE, FKJE from CGFK where DJBH = '%1' "
                                                    "or ZBID = (select ID from CGFKZB where DJBH = '%1') order by HH")
                                         .arg(number))),
             QStringLiteral("%1:480.0:480.0,%2:480.0:120.0").arg(first, second));
    m_fixture->audit(&form);
    // The audit sets uFlag to 1 and adds no Inv_Itemlist rows.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select uFlag from CGFKZB where DJBH = '%1'").arg(number)).toInt(), 1);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from Inv_Itemlist")).toLongLong(), ledger);
    form.close();
}

void PurchaseDocumentsTest::paymentAmountRules_data()
{
    addSettlementAmountRows("paid 990");
}

void PurchaseDocumentsTest::paymentAmountRules()
{
    // Each row from addSettlementAmountRows is checked against a new TfrmCgfk.
    m_fixture->checkSettlementAmountRule<TfrmCgfk>();
}

// "现金银行明细帐": a double click on the payment's row opens it in its window, read-only.
void PurchaseDocumentsTest::cashReportOpensThePaymentReadOnly()
{
    // The number is CF, the year and month, then 0099; mid(2) drops the CF so its digits become
    // the header ID and the line's ZBID.
    const QString number = QStringLiteral("CF%10099").arg(Clock::today().toString(QStringLiteral("yyyyMM")));
    // An audited (uFlag 1) payment of 70 with one line, written straight to the tables so the cash
    // report has a 采购付款 row.
    m_fixture->exec(QStringLiteral("insert into CGFKZB (ID, DJBH, RQ, GYSID, SFKFSID, ZHID, JE, YFJE, FKJE, uFlag) "
                                   "values (%1, '%2', '%3', 1, 1, 1, 70, 70, 70, 1)")
                        .arg(number.mid(2)).arg(number, Clock::today().toString(Qt::ISODate)));
    m_fixture->exec(QStringLiteral("insert into CGFK (ZBID, HH, DDID, SRCBillNo, SRCNO, JE, YFJE, FKJE, DJBH) "
                                   "values (%1, 1, 1, 'CS000', 'CS000', 70, 0, 70, '%2')").arg(number.mid(2)).arg(number));
    TFrmRptSzLsz report;
    const int row = cashReportRow(report, QStringLiteral("采购付款"));
    // A negative row fails the test and reports the message log.
    QVERIFY2(row >= 0, qPrintable(m_fixture->messages.texts().join(u'|')));

    QString mode, shown;
    int lines = -1;
    bool readOnly = false, saveUsable = true;
    ModalDriver driver;
    // The drill-down opens frmCgfk modally; the handler records its state and rejects it so the
    // double click returns.
    driver.next<TfrmCgfk>(QStringLiteral("frmCgfk"), [&](TfrmCgfk *payment) {
        mode = payment->FEditMode;
        shown = payment->DBEditBillNo->text();
        lines = payment->MxDataSet()->recordCount();
        readOnly = payment->ZbDataSet()->isReadOnly() && payment->MxDataSet()->isReadOnly();
        saveUsable = payment->aSave->isEnabled() || payment->aNew->isEnabled();
        payment->reject();
    });
    doubleClickRow(report.grid(), row);
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    // Expected: view mode "V" showing the inserted number with its one line, both data sets
    // read-only, and neither save nor new usable.
    QCOMPARE(mode, QStringLiteral("V"));
    QCOMPARE(shown, number);
    QCOMPARE(lines, 1);
    QVERIFY(readOnly);
    QVERIFY(!saveUsable);
}

QTEST_MAIN(PurchaseDocumentsTest)
#include "tst_purchase_documents.moc"
