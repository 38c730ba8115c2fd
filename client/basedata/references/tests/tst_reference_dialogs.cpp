// The reference dialogs over a real server session: which source documents and lines they
// list, what they copy, and a source un-audited after it was listed.
#include "ShellFixture.h"

#include "client/basedata/framework/TMultiSelectFrm.h"
#include "client/basedata/references/ReferDialogs.h"
#include "client/basedata/references/TReferBaseFrm.h"
#include "client/data/TData.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace lm;
using namespace lm::client;
using lm::testing::ModalDriver;
using lm::testing::gridRows;

namespace {

// Formats the date `offset` days from Clock::today() as yyyy-MM-dd, the text the helpers below put
// into RQ. For example, day(-7) is the date a week before today, and day(0) is today.
QString day(int offset)
{
    return Clock::today().addDays(offset).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Every slot runs against one ShellFixture session created in initTestCase. init resets the
// messages and CompanyInfo.fAuditNum before each test. cleanup empties the document tables and
// closes the shared line datasets, so no test sees another's documents or target rows.
class ReferenceDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // Logs in once, then seeds the rows that every test shares and that cleanup never deletes.
    // These are suppliers 1 and 2, warehouse 1 and items M01 and M02. M02 has no GG, which is why
    // its grid rows show an empty column, as in "|M02|油墨||桶".
    void initTestCase();
    void cleanupTestCase() { m_fixture.reset(); }
    // Clears the recorded messages, so each test's messages.texts() check sees only its own. It
    // then sets CompanyInfo.fAuditNum back to 1 and rebuilds the rights from Data(), because a
    // test may leave either changed.
    void init();
    // Deletes header and line rows of receipts (CGSH), returns (CGTH), orders (CGDD) and payments
    // (CGFK). It also closes the three shared datasets that target() reopens, so no appended or
    // posted line survives into the next test.
    void cleanup();

    // Rows of (references, documents, lines). Each row is applied to the same fresh receipt
    // CS2026010001, whose lines hold 10 of M01 and 5 of M02.
    void openQuantitiesFromBackReferences_data();
    void openQuantitiesFromBackReferences();
    void copiesTickedDocumentsWithBackReferences();
    void untickingClearsTheLines();
    void datesAndPartnersNarrowTheList();
    void sourceUnauditedMeanwhileIsNotCopied();
    void settlementListsOpenBalances();

private:
    // A source receipt of supplier 1 (ID, number, date offset) with lines (HH, item, SL).
    void receipt(qint64 id, const QString &number, int dayOffset, const QList<std::tuple<int, int, double>> &lines,
                 int uFlag = 1, qint64 supplier = 1);
    // Works like receipt() for the order tables. The supplier is always given, uFlag is always 1
    // and JE is fixed at 50.
    void order(qint64 id, const QString &number, int dayOffset, qint64 supplier, const QList<std::tuple<int, int, double>> &lines);
    // A saved target line referencing (number, line) with a quantity.
    void reference(const QString &table, qint64 zbid, int hh, const QString &number, int sourceLine, double quantity);
    // Returns the named shared line dataset, reopened with no rows, for a dialog to append to.
    ClientDataSet &target(const char *name);

    // Owned for the whole run and released in cleanupTestCase.
    std::unique_ptr<ShellFixture> m_fixture;
};

void ReferenceDialogsTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // The names seeded here come back in the dialogs. 华东纸业 is passed as the caller's partner name.
    // M01's BH, PM, GG and DW appear in the expected detail rows and in the aBH values of copied
    // lines.
    for (const char *sql : {
             "insert into GYS (ID, BH, MC) values (1, 'G01', '华东纸业')",
             "insert into GYS (ID, BH, MC) values (2, 'G02', '南方油墨')",
             "insert into CK (ID, XH, MC) values (1, 1, '原料仓')",
             "insert into HP (ID, BH, PM, DW, GG, JJ, ZT, IsMaterial) values (1, 'M01', '铜版纸', '令', 'A4', 120, 1, 1)",
             "insert into HP (ID, BH, PM, DW, JJ, ZT, IsMaterial) values (2, 'M02', '油墨', '桶', 80, 1, 1)",
         })
        m_fixture->exec(QString::fromUtf8(sql));
}

void ReferenceDialogsTest::init()
{
    m_fixture->messages.clear();
    // Restored before every test because the tests rely on the value 1 for listing audited
    // sources.
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = 1"));
    rights::TGlobal::instance().createRights(Data());
}

void ReferenceDialogsTest::cleanup()
{
    // Headers (…ZB) and lines are both deleted, so ID 2026010001 can be reused by every test for a
    // new receipt.
    for (const char *table : {"CGSHZB", "CGSH", "CGTHZB", "CGTH", "CGDDZB", "CGDD", "CGFKZB", "CGFK"})
        m_fixture->exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    for (const char *name : {"Cgth", "Cgsh", "Cgfk"})
        Data().dataSet(QLatin1String(name)).close();
}

void ReferenceDialogsTest::receipt(qint64 id, const QString &number, int dayOffset,
                                   const QList<std::tuple<int, int, double>> &lines, int uFlag, qint64 supplier)
{
    // Every receipt header has warehouse 1, JE 100 and XFJE 0, whatever its lines add up to.
    // settlementListsOpenBalances relies on that JE of 100. uFlag defaults to 1; passing 0 makes
    // the draft case.
    m_fixture->exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, JE, XFJE, JSR, uFlag) "
                                   "values (%1, '%2', '%3', %4, 1, 100, 0, '李四', %5)")
                        .arg(id).arg(number, day(dayOffset)).arg(supplier).arg(uFlag));
    // Each (HH, item, SL) tuple becomes a CGSH line priced at 10 that carries the document number
    // in DJBH.
    for (const auto &[hh, item, quantity] : lines)
        m_fixture->exec(QStringLiteral("insert into CGSH (ZBID, HH, HPID, SL, DJ, DJBH, CKID) values (%1, %2, %3, %4, 10, '%5', 1)")
                            .arg(id).arg(hh).arg(item).arg(quantity).arg(number));
}

void ReferenceDialogsTest::order(qint64 id, const QString &number, int dayOffset, qint64 supplier,
                                 const QList<std::tuple<int, int, double>> &lines)
{
    // YWY 王五 is what datesAndPartnersNarrowTheList reads back as the fifth grid column of an
    // order.
    m_fixture->exec(QStringLiteral("insert into CGDDZB (ID, DJBH, RQ, GYSID, JE, YWY, uFlag) values (%1, '%2', '%3', %4, 50, '王五', 1)")
                        .arg(id).arg(number, day(dayOffset)).arg(supplier));
    for (const auto &[hh, item, quantity] : lines)
        m_fixture->exec(QStringLiteral("insert into CGDD (ZBID, HH, HPID, SL, DJ, DJBH) values (%1, %2, %3, %4, 8, '%5')")
                            .arg(id).arg(hh).arg(item).arg(quantity).arg(number));
}

void ReferenceDialogsTest::reference(const QString &table, qint64 zbid, int hh, const QString &number, int sourceLine,
                                     double quantity)
{
    // SRCNO and SRCSEQ name the source document and its line. These back references are what the
    // dialogs subtract from the source quantities. HPID is always 1 here.
    m_fixture->exec(QStringLiteral("insert into %1 (ZBID, HH, HPID, SL, SRCNO, SRCSEQ) values (%2, %3, 1, %4, '%5', %6)")
                        .arg(table).arg(zbid).arg(hh).arg(quantity).arg(number).arg(sourceLine));
}

// Uses the upper-cased name as the table, so "Cgth" becomes CGTH.
ClientDataSet &ReferenceDialogsTest::target(const char *name)
{
    ClientDataSet &lines = Data().dataSet(QLatin1String(name));
    const QString table = QString::fromLatin1(name).toUpper();
    lines.close();
    // ZBID = -1 gives an open but empty dataset. Line tables other than CGFK also join HP for aBH,
    // aPM, aDW and aGG, which the tests read from copied lines.
    lines.setCommandText(table == QLatin1String("CGFK")
                             ? QStringLiteral("select M.* from CGFK M where M.ZBID = -1")
                             : QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from %1 M "
                                              "inner join HP H on M.HPID = H.ID where M.ZBID = -1").arg(table));
    lines.open();
    return lines;
}

// A receipt with lines of 10 and 5: listed while its total exceeds what returns reference
// (per document), its lines while each has quantity left; 已引用数量 shows the part taken.
void ReferenceDialogsTest::openQuantitiesFromBackReferences_data()
{
    QTest::addColumn<QString>("references");   // "source line:quantity;..."
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QStringList>("lines");
    // In each detail row, the column after the source quantity is the referenced amount. It is
    // empty when nothing is taken and shows 4 in the "first line in part" row.
    QTest::newRow("nothing referenced") << "" << QStringList{"|CS2026010001"}
                                        << QStringList{"|M01|铜版纸|A4|令|10||10", "|M02|油墨||桶|10||5"};
    QTest::newRow("first line in full") << "1:10" << QStringList{"|CS2026010001"}
                                        << QStringList{"|M02|油墨||桶|10||5"};
    QTest::newRow("first line in part") << "1:4" << QStringList{"|CS2026010001"}
                                        << QStringList{"|M01|铜版纸|A4|令|10|4|10", "|M02|油墨||桶|10||5"};
    // Per document: 15 referenced against the first line alone leaves nothing to list.
    QTest::newRow("document total reached") << "1:9;1:6" << QStringList{}
                                            << QStringList{};
}

// The references become return (CGTH) lines of document 77. The dialog is then shown for receipt
// sources with a return as the target. Its listed documents, detail lines and MasterIdList are
// compared with the row.
void ReferenceDialogsTest::openQuantitiesFromBackReferences()
{
    QFETCH(QString, references);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, lines);
    receipt(2026010001, QStringLiteral("CS2026010001"), 0, {{1, 1, 10}, {2, 2, 5}});
    int hh = 0;
    for (const QString &pair : references.split(u';', Qt::SkipEmptyParts))
        reference(QStringLiteral("CGTH"), 77, ++hh, QStringLiteral("CS2026010001"), pair.section(u':', 0, 0).toInt(),
                  pair.section(u':', 1, 1).toDouble());

    TReferBaseFrm dialog;
    dialog.SetSourceHeaderTable(QStringLiteral("CGSHZB"));
    dialog.SetSourceLineTable(QStringLiteral("CGSH"));
    dialog.SetTargetLineTable(QStringLiteral("CGTH"));
    dialog.show();
    // The title follows from the source header table given above.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("引用采购入库单"));
    QStringList listed;
    // Keeps the tick column and the number. An unticked document gives "|CS2026010001".
    for (const QString &row : gridRows(dialog.DBGridMaster))
        listed << row.section(u'|', 0, 1);
    QCOMPARE(listed, documents);
    QCOMPARE(gridRows(dialog.DBGridDetail), lines);
    // With nothing listed, the expected value is "0000"; otherwise it is the ID of the one
    // receipt.
    QCOMPARE(dialog.MasterIdList, documents.isEmpty() ? QStringLiteral("0000") : QStringLiteral("2026010001"));
    QCOMPARE(m_fixture->messages.texts(), QStringList());
}

// Two documents ticked: their open lines are appended in document, then line order, each with
// the full source quantity and its back reference; the last line stays in insertion.
void ReferenceDialogsTest::copiesTickedDocumentsWithBackReferences()
{
    // Inserted before CS2026010001, yet its lines are expected after those of CS2026010001.
    receipt(2026010002, QStringLiteral("CS2026010002"), 0, {{1, 2, 3}, {2, 1, 7}});
    receipt(2026010001, QStringLiteral("CS2026010001"), 0, {{1, 1, 10}});
    reference(QStringLiteral("CGTH"), 77, 1, QStringLiteral("CS2026010001"), 1, 4);
    ClientDataSet &lines = target("Cgth");

    TReferBaseFrm dialog;
    dialog.SetSourceHeaderTable(QStringLiteral("CGSHZB"));
    dialog.SetSourceLineTable(QStringLiteral("CGSH"));
    dialog.SetTargetLineTable(QStringLiteral("CGTH"));
    dialog.TargetLineDataSet = &lines;
    dialog.show();
    QCOMPARE(dialog.cdsMaster->recordCount(), 2);
    // A click in column 0 toggles a document's tick. The column 2 click checks that other columns
    // leave ticks alone.
    dialog.DBGridMasterCellClick(1, 0);
    dialog.DBGridMasterCellClick(0, 0);
    dialog.DBGridMasterCellClick(0, 2);   // another column: nothing
    // The ticked numbers come back in number order, even though row 1 was clicked first.
    QCOMPARE(dialog.tickedNumbers(), (QStringList{"CS2026010001", "CS2026010002"}));
    dialog.btnOk->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The last appended line is still being inserted, so it is posted before the lines are read.
    QVERIFY(lines.isInserting());
    lines.post();
    QStringList copied;
    for (lines.first(); !lines.eof(); lines.next())
        copied << QStringLiteral("%1 %2 %3:%4").arg(lines.fieldByName(QStringLiteral("aBH"))->asString())
                      .arg(lines.fieldByName(QStringLiteral("SL"))->asFloat())
                      .arg(lines.fieldByName(QStringLiteral("SRCNO"))->asString())
                      .arg(lines.fieldByName(QStringLiteral("SRCSEQ"))->asInteger());
    QCOMPARE(copied, (QStringList{"M01 10 CS2026010001:1", "M02 3 CS2026010002:1", "M01 7 CS2026010002:2"}));
    QCOMPARE(m_fixture->messages.texts(), QStringList());
}

// Ticking a document marks both of its detail lines with √. Ticking it again clears both marks, so
// OK copies nothing into the target.
void ReferenceDialogsTest::untickingClearsTheLines()
{
    receipt(2026010001, QStringLiteral("CS2026010001"), 0, {{1, 1, 10}, {2, 2, 5}});
    ClientDataSet &lines = target("Cgth");
    TReferBaseFrm dialog;
    dialog.SetSourceHeaderTable(QStringLiteral("CGSHZB"));
    dialog.SetSourceLineTable(QStringLiteral("CGSH"));
    dialog.SetTargetLineTable(QStringLiteral("CGTH"));
    dialog.TargetLineDataSet = &lines;
    dialog.show();
    dialog.DBGridMasterCellClick(0, 0);
    // Joining the rows and counting √ counts marked lines across the whole lower grid.
    QCOMPARE(gridRows(dialog.DBGridDetail).join(u';').count(QStringLiteral("√")), 2);
    dialog.DBGridMasterCellClick(0, 0);
    QCOMPARE(gridRows(dialog.DBGridDetail).join(u';').count(QStringLiteral("√")), 0);
    dialog.btnOk->click();
    QCOMPARE(lines.recordCount(), 0);
}

// Yesterday and today by default; an older order once the from-date moves back; the order
// kind lists the caller's supplier until every supplier is chosen.
void ReferenceDialogsTest::datesAndPartnersNarrowTheList()
{
    // Three orders: today for supplier 1, seven days ago for supplier 1, and yesterday for
    // supplier 2.
    order(1, QStringLiteral("CD2026010001"), 0, 1, {{1, 1, 10}});
    order(2, QStringLiteral("CD2026010002"), -7, 1, {{1, 2, 4}});
    order(3, QStringLiteral("CD2026010003"), -1, 2, {{1, 2, 6}});
    ClientDataSet &lines = target("Cgsh");

    QStringList title, label, first, older, everyone;
    // The handler is queued before ShowOrderReferDialog opens the dialog, and runs against it
    // while it is shown. driver.finished() afterwards checks that it did run.
    ModalDriver driver;
    driver.next<TRef_DdFrm>(QStringLiteral("Ref_DdFrm"), [&](TRef_DdFrm *dialog) {
        title << dialog->windowTitle();
        label << dialog->lblPartner->text() << dialog->edtPartner->objectName() << dialog->edtPartner->text();
        for (const QString &row : gridRows(dialog->DBGridMaster))
            first << row.section(u'|', 1, 1) + u'|' + row.section(u'|', 4, 4);
        // Moving the from-date to ten days ago brings in the seven-day-old order.
        dialog->dtpFrom->setValue(Clock::today().addDays(-10));
        dialog->btnFind->click();
        for (const QString &row : gridRows(dialog->DBGridMaster))
            older << row.section(u'|', 1, 1);
        // A second driver answers the partner multi-select opened by btnPartner by ticking the
        // first list item. The expected list afterwards holds all three orders, including supplier
        // 2's.
        ModalDriver partners;
        partners.next<TMultiSelectFrm>(QStringLiteral("MultiSelectFrm"), [](TMultiSelectFrm *multi) {
            multi->list()->item(0)->setCheckState(Qt::Checked);
            multi->confirm();
        });
        dialog->btnPartner->click();
        dialog->btnFind->click();
        for (const QString &row : gridRows(dialog->DBGridMaster))
            everyone << row.section(u'|', 1, 1);
        // Cancel, so the final check can show that nothing was copied into the receipt lines.
        dialog->btnCancel->click();
    });
    // "(1)" and 华东纸业 are the caller's supplier filter and name. The name is expected in
    // edtPartner.
    ShowOrderReferDialog(nullptr, QStringLiteral("引用采购订单"), lines, QStringLiteral("(1)"), QStringLiteral("华东纸业"));
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QCOMPARE(title, QStringList{"引用订单"});
    QCOMPARE(label, (QStringList{"供应商", "RzButtonEdit_GYS", "华东纸业"}));
    QCOMPARE(first, QStringList{"CD2026010001|王五"});
    QCOMPARE(older, (QStringList{"CD2026010002", "CD2026010001"}));
    QCOMPARE(everyone, (QStringList{"CD2026010002", "CD2026010003", "CD2026010001"}));
    QCOMPARE(lines.recordCount(), 0);
}

// Listed, ticked, then un-audited by another clerk before "确定": its lines are not copied
// and the dialog names it; the other ticked document is copied as it stands now.
void ReferenceDialogsTest::sourceUnauditedMeanwhileIsNotCopied()
{
    receipt(2026010001, QStringLiteral("CS2026010001"), 0, {{1, 1, 10}});
    receipt(2026010002, QStringLiteral("CS2026010002"), 0, {{1, 2, 3}});
    ClientDataSet &lines = target("Cgth");
    TReferBaseFrm dialog;
    dialog.SetSourceHeaderTable(QStringLiteral("CGSHZB"));
    dialog.SetSourceLineTable(QStringLiteral("CGSH"));
    dialog.SetTargetLineTable(QStringLiteral("CGTH"));
    dialog.TargetLineDataSet = &lines;
    dialog.show();
    dialog.DBGridMasterCellClick(0, 0);
    dialog.DBGridMasterCellClick(1, 0);
    // Done after both documents are ticked and before OK. This models another session un-auditing
    // CS2026010001 while the dialog is open.
    m_fixture->exec(QStringLiteral("update CGSHZB set uFlag = 0 where ID = 2026010001"));
    dialog.btnOk->click();

    QCOMPARE(m_fixture->messages.texts(),
             QStringList{"以下单据已被反审或已引用完，不能再引用，没有复制：\nCS2026010001"});
    // Only CS2026010002's line is left. It is posted and is the single record.
    lines.post();
    QCOMPARE(lines.recordCount(), 1);
    QCOMPARE(lines.fieldByName(QStringLiteral("SRCNO"))->asString(), QStringLiteral("CS2026010002"));
}

// The payment's picker: audited receipts and returns of the supplier whose total less cash
// exceeds what earlier payment lines cover; returns first, negated, each with its own lines.
void ReferenceDialogsTest::settlementListsOpenBalances()
{
    // Supplier 1 cases. The first receipt is left open once cash and payment lines are counted.
    // The second is fully paid. The third has uFlag 0, and the fourth belongs to supplier 2.
    receipt(2026010001, QStringLiteral("CS2026010001"), 0, {{1, 1, 10}});          // 100, open
    receipt(2026010002, QStringLiteral("CS2026010002"), 0, {{1, 1, 10}});          // 100, paid 100
    receipt(2026010003, QStringLiteral("CS2026010003"), 0, {{1, 1, 10}}, 0);       // draft
    receipt(2026010004, QStringLiteral("CS2026010004"), 0, {{1, 1, 10}}, 1, 2);    // other supplier
    // With XFJE 30 and the 20 already paid on CS2026010001, YFJE becomes 30 + 20 = 50 against JE
    // 100, so the receipt stays listed. CS2026010002 has 0 + 100 = 100, which does not exceed its
    // JE, so it drops out.
    m_fixture->exec(QStringLiteral("update CGSHZB set XFJE = 30 where ID = 2026010001"));
    m_fixture->exec(QStringLiteral("insert into CGFKZB (ID, DJBH, RQ, GYSID) values (9, 'CF2026010009', '%1', 1)").arg(day(0)));
    m_fixture->exec(QStringLiteral("insert into CGFK (ZBID, HH, DDID, SRCNO, FKJE) values (9, 1, 2026010002, 'CS2026010002', 100), "
                                   "(9, 2, 2026010001, 'CS2026010001', 20)"));
    // A return with the same number part as a receipt: settled by its own number only.
    m_fixture->exec(QStringLiteral("insert into CGTHZB (ID, DJBH, RQ, GYSID, CKID, JE, XFJE, uFlag) "
                                   "values (2026010001, 'CT2026010001', '%1', 1, 1, 40, 0, 1)").arg(day(0)));
    // The return shares ID 2026010001 with the receipt. The payment line for DDID 2026010001 names
    // CS2026010001, so it does not count against the return, whose YFJE stays 0.
    m_fixture->exec(QStringLiteral("insert into CGTH (ZBID, HH, HPID, SL, DJ, DJBH, CKID) values (2026010001, 1, 2, 4, 10, 'CT2026010001', 1)"));
    ClientDataSet &lines = target("Cgfk");

    QStringList listed;
    QStringList detail;      // the lines below, item code and mark, after each step
    QStringList shownLine;   // the line the lower list shows for each listed document
    ModalDriver driver;
    driver.next<TReferSkFkFrm>(QStringLiteral("ReferSkFkFrm"), [&](TReferSkFkFrm *dialog) {
        ClientDataSet &documents = *dialog->cdsMaster;
        ClientDataSet &documentLines = *dialog->cdsDetail;
        // Making each row current lets cdsDetail follow it, so shownLine records the first line
        // shown for that document.
        for (int row = 0; row < documents.recordCount(); ++row) {
            dialog->DBGridMaster->dataSetModel()->setCurrentRow(row);
            listed << QStringLiteral("%1 %2 %3").arg(documents.fieldByName(QStringLiteral("DJBH"))->asString())
                          .arg(documents.fieldByName(QStringLiteral("JE"))->asFloat())
                          .arg(documents.fieldByName(QStringLiteral("YFJE"))->asFloat());
            shownLine << documentLines.fieldByName(QStringLiteral("aBH"))->asString();
        }
        // Walks every row of cdsDetail. The result holds the lines of both documents, which shows
        // that each tick marks only its own document's lines.
        const auto marks = [&] {
            QStringList rows;
            for (documentLines.first(); !documentLines.eof(); documentLines.next())
                rows << documentLines.fieldByName(QStringLiteral("aBH"))->asString()
                            + documentLines.fieldByName(QStringLiteral("flag"))->asString();
            return rows.join(u',');
        };
        dialog->DBGridMasterCellClick(0, 0);
        detail << marks();
        dialog->DBGridMasterCellClick(1, 0);
        detail << marks();
        dialog->btnOk->click();
    });
    // Supplier filter "(1)" and name 华东纸业. The driver above ticks both documents and confirms.
    ShowSettlementDialog(nullptr, QStringLiteral("采购付款"), QStringLiteral("(1)"), QStringLiteral("华东纸业"), lines);
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    // The return is listed first and negated, at -40 with nothing paid.
    QCOMPARE(listed, (QStringList{"CT2026010001 -40 0", "CS2026010001 100 50"}));
    // The return and the receipt share their ID: each shows and ticks only its own lines.
    QCOMPARE(shownLine, (QStringList{"M02", "M01"}));
    QCOMPARE(detail, (QStringList{QStringLiteral("M02√,M01"), QStringLiteral("M02√,M01√")}));
    QStringList copied;
    for (lines.first(); !lines.eof(); lines.next())
        copied << QStringLiteral("%1 %2 %3 %4 %5").arg(lines.fieldByName(QStringLiteral("DDID"))->asInteger())
                      .arg(lines.fieldByName(QStringLiteral("SRCBillNo"))->asString())
                      .arg(lines.fieldByName(QStringLiteral("JE"))->asFloat())
                      .arg(lines.fieldByName(QStringLiteral("YFJE"))->asFloat())
                      .arg(lines.fieldByName(QStringLiteral("aWFJE"))->asFloat());
    // Both copies carry DDID 2026010001, so only SRCBillNo tells them apart. aWFJE is JE less
    // YFJE: -40 - 0 = -40 and 100 - 50 = 50.
    QCOMPARE(copied, (QStringList{"2026010001 CT2026010001 -40 0 -40", "2026010001 CS2026010001 100 50 50"}));
}

QTEST_MAIN(ReferenceDialogsTest)
#include "tst_reference_dialogs.moc"
