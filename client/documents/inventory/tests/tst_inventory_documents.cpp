/*
 * Drives each inventory document window the way a clerk does and checks the saved header, the
 * stock ledger rows an audit writes and an un-audit removes, and stock on hand per warehouse. One
 * ShellFixture, built once, logs in, seeds warehouses, items, change types, a department and a
 * staff member, and records every message box, so cases assert on message texts rather than on
 * dialogs. init and cleanup reset the audit setting, rights, messages and every table the
 * documents touch, so cases do not depend on their order. newDocument opens a window in add mode,
 * fills header controls by object name, types lines through the grid model and saves. audit and
 * unaudit answer the confirmation with Yes before triggering the action.
 */
#include "ShellFixture.h"

#include "client/basedata/framework/TfrmComJbzl.h"
#include "client/basedata/partners/PartnerWindows.h"
#include "client/basedata/references/TReferBaseFrm.h"
#include "client/data/AppContext.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/documents/inventory/InventoryDocumentWindows.h"
#include "client/documents/inventory/StockDocuments.h"
#include "client/reports/rpt/DrillDown.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace lm;
using namespace lm::client;
using widgets::MessageButton;

namespace {

// Chooses an entry of a drop-down as the user does, which writes its key into the field.
void choose(QComboBox *box, const QString &text)
{
    // findText gives -1 when no entry matches, so the check fails the case and names the missing
    // text instead of choosing nothing.
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    // setCurrentIndex does not emit activated, which Qt sends only for user interaction; emitting
    // it here makes the box handle this as the user's choice.
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Edits go through the grid's model with the edit role, so the same field-change handling runs as
// when a cell is typed in the grid.
void setCell(StockDocumentForm *form, const QString &fieldName, const QString &text)
{
    widgets::DataSetModel *model = form->DBGrid1->dataSetModel();
    // With no current row the model reports -1; row 0 is used then.
    const int row = std::max(model->currentRow(), 0);
    QVERIFY(model->setData(model->index(row, model->columnOf(fieldName)), text, Qt::EditRole));
}

// A line typed as the clerk types it: a new line unless the blank one is waiting, the item's
// code and the quantity.
void typeLine(StockDocumentForm *form, const QString &code, const QString &quantity)
{
    // A freshly inserted line with nothing typed is reused; otherwise a new one is inserted, so no
    // empty extra line is left before saving.
    if (!form->MxDataSet()->isInserting() || form->MxDataSet()->isModified())
        form->aInsert->trigger();
    setCell(form, QStringLiteral("aBH"), code);
    setCell(form, QStringLiteral("SL"), quantity);
}

// Header choices by control name: a drop-down takes the entry of that text, an edit the text.
using HeaderInput = QList<QPair<QString, QString>>;

} // namespace

class InventoryDocumentsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void materialIssueTotalFollowsTheLines();
    void postingByKind_data();
    void postingByKind();
    void stockOnHandAfterAuditsAndUnaudits();
    void transferWithinOneWarehouseIsRefused();
    void changeTypeShowsItsDirectionAndIsRequired();
    void returnedGoodsPriceGoesWithTheSave();
    void materialReturnTakesTheLinesOfAnIssue();
    void returnerFromStaffCode();
    void staffPickedIntoNewDocument();
    void unknownItemCodeIsNotKept();
    void drillDownOpensTheDocumentReadOnly();

private:
    // A new document of that class, its header filled in, one line per (code, quantity), saved.
    StockDocumentForm *newDocument(const QString &className, const HeaderInput &header,
                                   const QList<QPair<QString, QString>> &lines);
    void audit(StockDocumentForm *form);
    void unaudit(StockDocumentForm *form);
    void closeForm();
    double onHand(int item, int warehouse);
    QString ledger(const QString &number);
    QStringList texts() const { return m_fixture->messages.texts(); }

    // Lives for the whole run; cases share its database, message log and login.
    std::unique_ptr<ShellFixture> m_fixture;
    // A QPointer becomes null when its window is deleted, so closeForm skips a form already gone;
    // a case sets it to nullptr to keep a window open past the next newDocument.
    QPointer<StockDocumentForm> m_form;
};

void InventoryDocumentsTest::initTestCase()
{
    // Item 101 is a material with JJ 3 and JQJ 2.5, item 102 a product with JJ 40 and JQJ 45;
    // change type 1 has RKL 1, type 2 has RKL 0 and THBZ 1; staff code 001 belongs to department
    // 2.
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // Window classes must be registered before WindowRegistry::create can build them by class
    // name.
    registerPartnerWindows(widgets::WindowRegistry::instance());
    registerInventoryDocumentWindows(widgets::WindowRegistry::instance());
    for (const char *sql : {
             "insert into CK (ID, XH, MC) values (11, 11, '原料仓')",
             "insert into CK (ID, XH, MC) values (12, 12, '成品仓')",
             "insert into HP (ID, BH, PM, GG, DW, JJ, JQJ, ZT, IsMaterial, IsProduct) "
             "values (101, 'M01', '钢板', '2mm', '张', 3, 2.5, 1, 1, 0)",
             "insert into HP (ID, BH, PM, GG, DW, JJ, JQJ, ZT, IsMaterial, IsProduct) "
             "values (102, 'P01', '铁柜', '大号', '台', 40, 45, 1, 0, 1)",
             "insert into QTKCBDLX (ID, MC, RKL, THBZ) values (1, '赠品入库', 1, 0)",
             "insert into QTKCBDLX (ID, MC, RKL, THBZ) values (2, '报损', 0, 1)",
             "insert into BM (ID, MC, ParentCode, ZT) values (2, '仓储部', 1, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (1, '001', '张保管', 2, 0)",
         })
        m_fixture->exec(QString::fromUtf8(sql));
}

void InventoryDocumentsTest::cleanupTestCase()
{
    m_fixture.reset();
}

void InventoryDocumentsTest::init()
{
    m_fixture->messages.clear();
    // Every case starts from the same audit setting, and the rights are rebuilt from Data()
    // afterwards so each case sees the same rights.
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = 1"));
    rights::TGlobal::instance().createRights(Data());
}

void InventoryDocumentsTest::cleanup()
{
    closeForm();
    // Clearing MaxBillNo as well lets a new document's number start from 0001 again, which
    // materialIssueTotalFollowsTheLines expects in any order of cases.
    for (const char *table : {"LLZB", "LL", "TLZB", "TL", "CPJCZB", "CPJC", "KCPDZB", "KCPD", "CKDBZB", "CKDB",
                              "QTKCBDZB", "QTKCBD", "THGC", "Inv_Itemlist", "MaxBillNo"})
        m_fixture->exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    // The cached header datasets are closed so the next window reloads them instead of showing
    // rows deleted just above.
    for (const char *dataSet : {"Llzb", "Tlzb", "Cpjczb", "Kcpdzb", "Ckdbzb", "Qtkcbdzb"})
        Data().dataSet(QLatin1String(dataSet)).close();
}

void InventoryDocumentsTest::closeForm()
{
    if (!m_form)
        return;
    // The No is queued before close, so a prompt about unsaved changes is declined and the close
    // goes ahead.
    m_fixture->messages.answer(MessageButton::No);   // drop what a failed case left pending
    m_form->close();
    // Deleting the window also nulls m_form through the QPointer.
    delete m_form;
}

StockDocumentForm *InventoryDocumentsTest::newDocument(const QString &className, const HeaderInput &header,
                                                       const QList<QPair<QString, QString>> &lines)
{
    closeForm();
    // qobject_cast gives null for an unregistered class or one that is not a StockDocumentForm;
    // Q_ASSERT catches that only in debug builds.
    auto *form = qobject_cast<StockDocumentForm *>(widgets::WindowRegistry::instance().create(className, nullptr));
    Q_ASSERT(form);
    m_form = form;
    // Set before show so the window opens adding a new document; the drill-down case expects V
    // instead.
    form->FEditMode = QStringLiteral("A");
    form->show();
    for (const auto &[control, text] : header) {
        QWidget *widget = form->findChild<QWidget *>(control);
        Q_ASSERT(widget);
        if (auto *box = qobject_cast<QComboBox *>(widget)) {
            choose(box, text);
        } else {
            // Any control that is not a drop-down is used as a DbEdit; the commit pushes the typed
            // text into the header field before saving.
            auto *edit = qobject_cast<widgets::DbEdit *>(widget);
            testing::typeInto(edit, text);
            edit->fieldLink()->commit();
        }
    }
    for (const auto &[code, quantity] : lines)
        typeLine(form, code, quantity);
    // A refused save shows up only as a message; the form is returned either way, which the
    // refusal cases rely on.
    form->aSave->trigger();
    return form;
}

void InventoryDocumentsTest::audit(StockDocumentForm *form)
{
    // The answer is queued first because the action asks for confirmation before auditing.
    m_fixture->messages.answer(MessageButton::Yes);
    form->aAudit->trigger();
}

void InventoryDocumentsTest::unaudit(StockDocumentForm *form)
{
    m_fixture->messages.answer(MessageButton::Yes);
    form->aUnAudit->trigger();
}

double InventoryDocumentsTest::onHand(int item, int warehouse)
{
    // The pooled statement is borrowed from Data() for this one query.
    PooledDataSet statement(Data());
    // The cutoff lies far in the future, so every posting so far counts.
    return StockOnHand(QString::number(item), QStringLiteral("2999-12-31"), QString::number(warehouse), *statement);
}

// The document's ledger rows: BillType Flag:HPID:SL:JE:Employee:CKID, by warehouse and line.
QString InventoryDocumentsTest::ledger(const QString &number)
{
    // Rows are joined by commas and columns by colons, and an empty Employee shows as "-";
    // ordering by CKID puts a transfer's sending warehouse 11 before the receiving 12.
    return lm::testing::rowsText(m_fixture->rows(QStringLiteral("select BillType || ' ' || Flag, HPID, SL, JE, Employee, CKID "
                                                                "from Inv_Itemlist where DJBH = '%1' order by CKID, HH")
                                                     .arg(number)));
}

// 3 units at the issue price 2.50 make 7.50 in the header while still editing; 4 make 10.00;
// without the line the total is 0 again. The issue carries its sub-type as operator.
void InventoryDocumentsTest::materialIssueTotalFollowsTheLines()
{
    // The window is opened directly, not through newDocument, so it can be checked before any
    // save.
    auto *form = qobject_cast<StockDocumentForm *>(widgets::WindowRegistry::instance().create(QStringLiteral("TfrmStockLl"), nullptr));
    m_form = form;
    form->FEditMode = QStringLiteral("A");
    form->show();
    QCOMPARE(form->windowTitle(), QStringLiteral("领料单"));
    // The number is the prefix LL, the current year and month, and a four-digit counter that
    // starts at 0001 because cleanup empties MaxBillNo.
    QCOMPARE(form->DBEditBillNo->text(),
             QStringLiteral("LL") + Clock::today().toString(QStringLiteral("yyyyMM")) + QStringLiteral("0001"));
    ClientDataSet &header = *form->ZbDataSet();
    QCOMPARE(header.fieldByName(QStringLiteral("CZY"))->asString(), QStringLiteral("ll"));
    typeLine(form, QStringLiteral("M01"), QStringLiteral("3"));
    ClientDataSet &lines = *form->MxDataSet();
    QCOMPARE(lines.fieldByName(QStringLiteral("aPM"))->asString(), QStringLiteral("钢板"));
    QCOMPARE(lines.fieldByName(QStringLiteral("aDW"))->asString(), QStringLiteral("张"));
    // The price is the item's JQJ 2.5, not its JJ 3: 3 × 2.5 = 7.5 on the line and, through the
    // running total, in the header.
    QCOMPARE(lines.fieldByName(QStringLiteral("cJE"))->asFloat(), 7.5);
    QCOMPARE(header.fieldByName(QStringLiteral("JE"))->asFloat(), 7.5);
    setCell(form, QStringLiteral("SL"), QStringLiteral("4"));
    QCOMPARE(header.fieldByName(QStringLiteral("JE"))->asFloat(), 10.0);
    // Answers the confirmation that deleting the line asks for.
    m_fixture->messages.answer(MessageButton::Yes);
    form->aDelete->trigger();
    QCOMPARE(header.fieldByName(QStringLiteral("JE"))->asFloat(), 0.0);
}

// Each kind through its own window: saved, audited, its ledger rows; un-audited, none.
void InventoryDocumentsTest::postingByKind_data()
{
    // rows is the ledger text expected after the audit, in the format of ledger().
    QTest::addColumn<QString>("className");
    QTest::addColumn<HeaderInput>("header");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("rows");

    // The issue prices at JQJ: 3 × 2.5 = 7.5, Flag -1 for out of stock, and the receiver typed
    // into edtJSR lands in Employee.
    QTest::newRow("material issue: out of its warehouse, by the receiver")
        << "TfrmStockLl" << HeaderInput{{"cbCK", "原料仓"}, {"edtJSR", "王五"}} << "M01" << "3"
        << "LL -1:101:3.0:7.5:王五:11";
    QTest::newRow("material return: back in")
        << "TfrmStockTl" << HeaderInput{{"cbCK", "原料仓"}, {"edtJSR", "王五"}} << "M01" << "2"
        << "TL 1:101:2.0:5.0:王五:11";
    // The receipt prices at JJ: 5 × 40 = 200.0 into warehouse 12, with no Employee.
    QTest::newRow("product receipt: in at the purchase price")
        << "TfrmProductIn" << HeaderInput{{"cbCK", "成品仓"}, {"edtJSR", "王五"}} << "P01" << "5"
        << "CJ 1:102:5.0:200.0:-:12";
    // -2 × JJ 3 = -6.0; the sign comes from the quantity, while Flag stays 1.
    QTest::newRow("count adjustment: a loss posts its negative quantity with Flag 1")
        << "TFrmpd" << HeaderInput{{"cbCK", "原料仓"}} << "M01" << "-2" << "KCPD 1:101:-2.0:-6.0:-:11";
    // Both rows carry 5 × JJ 3 = 15.0, one with Flag -1 in warehouse 11 and one with Flag 1 in
    // warehouse 12.
    QTest::newRow("transfer: out of the sending, into the receiving warehouse")
        << "TfrmStockdb" << HeaderInput{{"cbDCC", "原料仓"}, {"cbDRC", "成品仓"}, {"edtJSR", "王五"}} << "M01" << "5"
        << "CKDB -1:101:5.0:15.0:-:11,CKDB 1:101:5.0:15.0:-:12";
    // Type 1 has RKL 1 and posts with Flag 1; type 2 has RKL 0 and posts with Flag -1, both at 1 ×
    // 40.
    QTest::newRow("other stock change of an inbound type")
        << "TfrmQtkcbd" << HeaderInput{{"cbCK", "成品仓"}, {"cbLX", "赠品入库"}} << "P01" << "1"
        << "QB 1:102:1.0:40.0:-:12";
    QTest::newRow("other stock change of an outbound type")
        << "TfrmQtkcbd" << HeaderInput{{"cbCK", "成品仓"}, {"cbLX", "报损"}} << "P01" << "1"
        << "QB -1:102:1.0:40.0:-:12";
}

void InventoryDocumentsTest::postingByKind()
{
    QFETCH(QString, className);
    QFETCH(HeaderInput, header);
    QFETCH(QString, code);
    QFETCH(QString, quantity);
    QFETCH(QString, rows);

    StockDocumentForm *form = newDocument(className, header, {{code, quantity}});
    // No message at all means the save was accepted; the join names any message that did appear.
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    const QString number = form->DBEditBillNo->text();
    // headerTable() is asked from the form, so each kind is checked in its own header table.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from %1 where DJBH = '%2'").arg(form->headerTable(), number)).toInt(), 1);
    audit(form);
    // Only the confirmation appears, no error.
    QCOMPARE(texts(), QStringList{QStringLiteral("确定要审核此单据吗?")});
    QCOMPARE(form->pStatus->text(), QStringLiteral("已审核"));
    QCOMPARE(ledger(number), rows);
    m_fixture->messages.clear();
    unaudit(form);
    QCOMPARE(texts(), QStringList{QStringLiteral("确定要反审此单据吗?")});
    // The un-audit removes every ledger row of the document.
    QCOMPARE(ledger(number), QString());
}

// Stock on hand follows every audit and un-audit at once, in every warehouse.
void InventoryDocumentsTest::stockOnHandAfterAuditsAndUnaudits()
{
    // A product received into the raw warehouse 11 is accepted; the audits below move stock
    // between both warehouses.
    StockDocumentForm *receipt = newDocument(QStringLiteral("TfrmProductIn"), {{"cbCK", "原料仓"}, {"edtJSR", "王五"}},
                                             {{"P01", "10"}});
    audit(receipt);
    QCOMPARE(onHand(102, 11), 10.0);
    // With m_form null the next newDocument leaves this window open; it is deleted at the end.
    m_form = nullptr;   // kept open beside the next windows

    StockDocumentForm *transfer = newDocument(QStringLiteral("TfrmStockdb"),
                                              {{"cbDCC", "原料仓"}, {"cbDRC", "成品仓"}, {"edtJSR", "王五"}}, {{"P01", "4"}});
    audit(transfer);
    // The transfer of 4 leaves 10 - 4 = 6 in warehouse 11 and puts 4 into warehouse 12.
    QCOMPARE(onHand(102, 11), 6.0);
    QCOMPARE(onHand(102, 12), 4.0);
    m_form = nullptr;

    // This window stays in m_form, so cleanup closes it.
    StockDocumentForm *count = newDocument(QStringLiteral("TFrmpd"), {{"cbCK", "成品仓"}}, {{"P01", "-1"}});
    audit(count);
    // The count's -1 takes warehouse 12 from 4 to 3.
    QCOMPARE(onHand(102, 12), 3.0);

    unaudit(transfer);
    QCOMPARE(onHand(102, 11), 10.0);
    // Without the transfer, warehouse 11 is back to 10 and warehouse 12 keeps only the count's -1;
    // stock may go negative.
    QCOMPARE(onHand(102, 12), -1.0);
    unaudit(receipt);
    QCOMPARE(onHand(102, 11), 0.0);
    audit(transfer);
    // Re-auditing the transfer before the receipt takes warehouse 11 to 0 - 4 = -4 and warehouse
    // 12 to -1 + 4 = 3.
    QCOMPARE(onHand(102, 11), -4.0);
    QCOMPARE(onHand(102, 12), 3.0);
    audit(receipt);
    // The receipt again adds 10: -4 + 10 = 6.
    QCOMPARE(onHand(102, 11), 6.0);
    // No message of the run may report an error.
    QVERIFY2(!texts().join(u'|').contains(QStringLiteral("出错")), qPrintable(texts().join(u'|')));
    for (StockDocumentForm *form : {receipt, transfer}) {
        form->close();
        delete form;
    }
}

void InventoryDocumentsTest::transferWithinOneWarehouseIsRefused()
{
    newDocument(QStringLiteral("TfrmStockdb"), {{"cbDCC", "原料仓"}, {"cbDRC", "原料仓"}, {"edtJSR", "王五"}}, {{"M01", "1"}});
    // The save is refused with this message and title, before anything is written.
    QCOMPARE(texts(), QStringList{QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!")});
    QCOMPARE(m_fixture->messages.last().title, QStringLiteral("录入错误"));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from CKDBZB")).toInt(), 0);
    // Save stays enabled, so the user can correct the warehouses and save again.
    QVERIFY(m_form->aSave->isEnabled());
    // A plain transfer offers no copy, export or reference.
    const QList<QAction *> tools = m_form->ToolBar1->actions();
    // Passes when no visible tool button of the toolbar is btnOperation.
    QVERIFY(std::none_of(tools.cbegin(), tools.cend(), [&](QAction *tool) {
        return tool->isVisible() && m_form->ToolBar1->widgetForAction(tool) == m_form->btnOperation;
    }));
}

// The change type shows its direction and whether its goods come back; without one the
// document is not saved, since the type decides the direction of its posting.
void InventoryDocumentsTest::changeTypeShowsItsDirectionAndIsRequired()
{
    // Without a change type the save is refused and no header is written.
    auto *form = qobject_cast<TfrmQtkcbd *>(newDocument(QStringLiteral("TfrmQtkcbd"), {{"cbCK", "成品仓"}}, {{"P01", "1"}}));
    QCOMPARE(texts(), QStringList{QStringLiteral("'库存变动类型'未录入, 请继续录入!")});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from QTKCBDZB")).toInt(), 0);
    // Type 2 has RKL 0 and THBZ 1, which show as outbound and as goods that come back.
    choose(form->cbLX, QStringLiteral("报损"));
    ClientDataSet &header = *form->ZbDataSet();
    QCOMPARE(form->edtCRLX->text(), QStringLiteral("出库类(减少库存)"));
    QCOMPARE(header.fieldByName(QStringLiteral("aTH"))->asString(), QStringLiteral("需要"));
    choose(form->cbLX, QStringLiteral("赠品入库"));
    QCOMPARE(form->edtCRLX->text(), QStringLiteral("入库类(增加库存)"));
    // For the inbound type the header's CRLX reads 2, and the saved line carries the same value.
    QCOMPARE(header.fieldByName(QStringLiteral("CRLX"))->asInteger(), 2);
    // Cleared so the check after saving sees only this save's messages.
    m_fixture->messages.clear();
    form->aSave->trigger();
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select CRLX from QTKCBD"))), QStringLiteral("2"));
}

// A new price of a line reaches the goods that came back only when the document is saved; a
// cancelled edit leaves them as they were.
void InventoryDocumentsTest::returnedGoodsPriceGoesWithTheSave()
{
    StockDocumentForm *form = newDocument(QStringLiteral("TfrmQtkcbd"), {{"cbCK", "成品仓"}, {"cbLX", "报损"}}, {{"P01", "2"}});
    const qint64 id = form->ZbDataSet()->fieldByName(QStringLiteral("ID"))->asInteger();
    // A returned-goods row for the saved header's first line (HH 1) at price 40, written straight
    // into the table.
    m_fixture->exec(QStringLiteral("insert into THGC (ZBID, HH, RQ, HPID, SL, DJ) values (%1, 1, '2008-08-15', 102, 1, 40)").arg(id));
    const QString price = QStringLiteral("select DJ from THGC where ZBID = %1").arg(id);

    setCell(form, QStringLiteral("DJ"), QStringLiteral("35"));
    // Cancelling drops the typed price, so the returned-goods price stays 40.
    form->aCancel->trigger();
    QCOMPARE(m_fixture->scalar(price).toDouble(), 40.0);
    setCell(form, QStringLiteral("DJ"), QStringLiteral("35"));
    form->aSave->trigger();
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    QCOMPARE(m_fixture->scalar(price).toDouble(), 35.0);
    // The save writes 35 both to the line and to its returned-goods row.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select DJ from QTKCBD where ZBID = %1").arg(id)).toDouble(), 35.0);

    // A line added now has no returned goods: its price leaves them as they are.
    typeLine(form, QStringLiteral("P01"), QStringLiteral("1"));
    setCell(form, QStringLiteral("DJ"), QStringLiteral("20"));
    form->aSave->trigger();
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from QTKCBD where ZBID = %1").arg(id)).toInt(), 2);
    QCOMPARE(m_fixture->scalar(price).toDouble(), 35.0);
}

// 选择单据 of a material return lists the audited material issues; the ticked issue's lines
// come over with their source number and line.
void InventoryDocumentsTest::materialReturnTakesTheLinesOfAnIssue()
{
    // Two lines of 3 and 4 units, audited so that the issue appears in the return's selection
    // list.
    StockDocumentForm *issue = newDocument(QStringLiteral("TfrmStockLl"), {{"cbCK", "原料仓"}, {"edtJSR", "王五"}},
                                           {{"M01", "3"}, {"M01", "4"}});
    audit(issue);
    const QString issueNumber = issue->DBEditBillNo->text();
    // Closed so the return window is the only document open.
    closeForm();

    auto *form = qobject_cast<StockDocumentForm *>(widgets::WindowRegistry::instance().create(QStringLiteral("TfrmStockTl"), nullptr));
    m_form = form;
    form->FEditMode = QStringLiteral("A");
    form->show();
    QVERIFY(form->aRefer->isVisible());
    // The driver is set up before the trigger because the dialog runs modally and blocks aRefer
    // until it closes.
    testing::ModalDriver driver;
    QStringList listed;
    driver.next<TReferBaseFrm>(QStringLiteral("ReferBaseFrm"), [&](TReferBaseFrm *dialog) {
        ClientDataSet &documents = *dialog->cdsMaster;
        for (documents.first(); !documents.eof(); documents.next())
            listed << documents.fieldByName(QStringLiteral("DJBH"))->asString();
        // A click on the first cell ticks the first listed issue.
        dialog->DBGridMasterCellClick(0, 0);
        dialog->btnOk->click();
    });
    form->aRefer->trigger();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    QCOMPARE(listed, QStringList{issueNumber});
    ClientDataSet &lines = *form->MxDataSet();
    QStringList copied;
    // Only copied lines carry a source number; the blank line the window started with is skipped.
    for (lines.first(); !lines.eof(); lines.next())
        if (!lines.fieldByName(QStringLiteral("SRCNO"))->asString().isEmpty())
            copied << QStringLiteral("%1:%2:%3").arg(lines.fieldByName(QStringLiteral("SRCNO"))->asString(),
                                                     lines.fieldByName(QStringLiteral("SRCSEQ"))->asString(),
                                                     lines.fieldByName(QStringLiteral("SL"))->asString());
    // Source lines keep their numbers 1 and 2 and their quantities 3 and 4.
    QCOMPARE(copied, (QStringList{issueNumber + QStringLiteral(":1:3"), issueNumber + QStringLiteral(":2:4")}));
}

// A staff code typed as the returner becomes the staff member's name; a name stays.
void InventoryDocumentsTest::returnerFromStaffCode()
{
    auto *form = qobject_cast<TfrmStockTl *>(widgets::WindowRegistry::instance().create(QStringLiteral("TfrmStockTl"), nullptr));
    m_form = form;
    form->FEditMode = QStringLiteral("A");
    form->show();
    // 001 is the seeded staff code and becomes its name; 李四 matches no code and stays as typed.
    for (const auto &[typed, kept] : {std::pair{"001", "张保管"}, std::pair{"李四", "李四"}}) {
        testing::typeInto(form->edtJSR, QString::fromUtf8(typed));
        form->edtJSR->fieldLink()->commit();
        QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("JSR"))->asString(), QString::fromUtf8(kept));
    }
}

// The staff button of a new document with a line typed picks from the staff list in select
// mode into the document's staff field.
void InventoryDocumentsTest::staffPickedIntoNewDocument()
{
    auto *form = qobject_cast<StockDocumentForm *>(widgets::WindowRegistry::instance().create(QStringLiteral("TfrmStockLl"), nullptr));
    m_form = form;
    form->FEditMode = QStringLiteral("A");
    form->show();
    typeLine(form, QStringLiteral("M01"), QStringLiteral("3"));
    // Posting the line gives the document unsaved changes, which the staff button must still
    // accept.
    form->MxDataSet()->post();
    QVERIFY(!form->aNew->isEnabled()); // the document has changes to save
    auto *staffEdit = form->findChild<widgets::DbButtonEdit *>(QStringLiteral("edtJSR"));
    QVERIFY(staffEdit);
    testing::ModalDriver driver;
    // The staff list opens modally in select mode; the driver picks staff 001 and selects it.
    driver.next<TfrmComJbzl>(QStringLiteral("TfrmEemployee"), [](TfrmComJbzl *staff) {
        QVERIFY(staff->SelectMode);
        QVERIFY(staff->ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("001")));
        staff->aSelect->trigger();
    });
    // The signal is emitted directly, as a click on the edit's button would.
    emit staffEdit->buttonClicked();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("JSR"))->asString(), QStringLiteral("张保管"));
}

// A code that names no item opens the item picker (not installed here: it says so) and is
// not kept, so no line keeps a code without its item.
void InventoryDocumentsTest::unknownItemCodeIsNotKept()
{
    auto *form = qobject_cast<StockDocumentForm *>(widgets::WindowRegistry::instance().create(QStringLiteral("TfrmProductIn"), nullptr));
    m_form = form;
    form->FEditMode = QStringLiteral("A");
    form->show();
    // X99 matches no item in HP.
    setCell(form, QStringLiteral("aBH"), QStringLiteral("X99"));
    QCOMPARE(texts(), QStringList{QStringLiteral("该功能尚未提供，请等待以后的版本。")});
    // Both the code and the item id are cleared, so the line keeps neither.
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("aBH"))->asString(), QString());
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("HPID"))->asInteger(), 0);
}

// A report row of a transfer opens its window read-only with its lines and both warehouses.
void InventoryDocumentsTest::drillDownOpensTheDocumentReadOnly()
{
    // Each class must be listed in billKinds, since the drill-down opens documents by window
    // class.
    for (const char *className : {"TfrmStockLl", "TfrmStockTl", "TfrmProductIn", "TFrmpd", "TfrmStockdb", "TfrmQtkcbd"}) {
        const auto listed = std::find_if(billKinds().cbegin(), billKinds().cend(),
                                         [&](const BillKind &kind) { return kind.windowClass == QLatin1String(className); });
        QVERIFY2(listed != billKinds().cend(), className);
    }
    StockDocumentForm *transfer = newDocument(QStringLiteral("TfrmStockdb"),
                                              {{"cbDCC", "原料仓"}, {"cbDRC", "成品仓"}, {"edtJSR", "王五"}}, {{"M01", "5"}});
    // Only the header id is kept; the window is closed so the drill-down opens a fresh one.
    const qint64 id = transfer->ZbDataSet()->fieldByName(QStringLiteral("ID"))->asInteger();
    closeForm();

    testing::ModalDriver driver;
    // The view is modal, so its checks run inside the driver while OpenBillByType waits.
    driver.next<TfrmStockdb>(QStringLiteral("frmStockdb"), [](TfrmStockdb *view) {
        QCOMPARE(view->FEditMode, QStringLiteral("V"));
        QCOMPARE(view->MxDataSet()->recordCount(), 1);
        QCOMPARE(view->MxDataSet()->fieldByName(QStringLiteral("aPM"))->asString(), QStringLiteral("钢板"));
        QCOMPARE(view->cbDCC->currentText(), QStringLiteral("原料仓"));
        QCOMPARE(view->cbDRC->currentText(), QStringLiteral("成品仓"));
        // Read-only: the grid cannot be edited and neither new nor browsing to other documents is
        // offered.
        QVERIFY(!view->DBGrid1->isEditable());
        QVERIFY(!view->aNew->isEnabled());
        QVERIFY(!view->aPrior->isEnabled());
        // Closing the view lets OpenBillByType return.
        view->aExit->trigger();
    });
    OpenBillByType(QStringLiteral("仓库调出"), id);
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
}

// QTEST_MAIN supplies main, and the moc include is needed because the Q_OBJECT test class is
// declared in this file.
QTEST_MAIN(InventoryDocumentsTest)
#include "tst_inventory_documents.moc"
