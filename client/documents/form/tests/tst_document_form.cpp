#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/documents/form/DocumentTransactions.h"
#include "client/documents/form/TFrmSelectPrice.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/documents/form/TfrmTableColumnsEdit.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/print/PreviewService.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace lm;
using namespace lm::client;
using widgets::MessageButton;

namespace {

// A purchase receipt as a concrete form would make it: its configuration, its line query, its
// new-header defaults and the item lookup of a typed code.
class ReceiptForm : public TfrmComDj
{
public:
    ReceiptForm()
    {
        setWindowTitle(QStringLiteral("采购入库单"));
        clerk = new widgets::DbEdit;
        clerk->setObjectName(QStringLiteral("YWY"));
        addHeaderField(0, 0, QStringLiteral("业务员"), clerk);
    }

    void FormShow() override
    {
        setDataSources(&Data().dataSource(QStringLiteral("Cgshzb")), &Data().dataSource(QStringLiteral("Cgsh")));
        FObjectName = QStringLiteral("mnuCgsh");
        strMxDetailTables = QStringLiteral("CGSH");
        strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
        strZbMustFields = QStringLiteral("DJBH;RQ;CKID;YWY");
        strMxMustFields = QStringLiteral("ABH");
        strMxSeqField = QStringLiteral("HH");
        FNewIDByMax = true;
        MxColumns = {{QStringLiteral("HH"), QStringLiteral("序号")},   {QStringLiteral("aBH"), QStringLiteral("货品编号")},
                     {QStringLiteral("aPM"), QStringLiteral("品名")},   {QStringLiteral("aDW"), QStringLiteral("单位")},
                     {QStringLiteral("SL"), QStringLiteral("数量")},    {QStringLiteral("DJ"), QStringLiteral("单价")},
                     {QStringLiteral("NSL"), QStringLiteral("税率")},   {QStringLiteral("cJE"), QStringLiteral("价税合计")},
                     {QStringLiteral("SRCNO"), QStringLiteral("订单号"), false}};
        ZbLabels = {{QStringLiteral("YWY"), QStringLiteral("业务员")}};
        clerk->bind(zbSource(), QStringLiteral("YWY"));
        TfrmComDj::FormShow();
    }

    void IniRecord() override
    {
        const qint64 id = ZbDataSet()->isEmpty() && !ZbDataSet()->isInserting()
                              ? 0
                              : ZbDataSet()->fieldByName(QStringLiteral("ID"))->asInteger();
        MxDataSet()->setCommandText(
            QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from CGSH M "
                           "inner join HP H on M.HPID = H.ID where M.ZBID = %1 order by M.HH")
                .arg(id));
        TfrmComDj::IniRecord();
    }

    void ZbOnNewRecord(ClientDataSet &dataSet) override
    {
        TfrmComDj::ZbOnNewRecord(dataSet);
        dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
        dataSet.fieldByName(QStringLiteral("CZY"))->setAsString(appContext().UserName);
        dataSet.fieldByName(QStringLiteral("CKID"))->setAsInteger(DefaultWarehouse());
        dataSet.fieldByName(QStringLiteral("GYSID"))->setAsInteger(1);
        dataSet.fieldByName(QStringLiteral("CGLX"))->setAsInteger(2);
        dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(QStringLiteral("CS"), QStringLiteral("CGSH")));
    }

    void sMxDataChange(Field *field) override
    {
        if (!field || field->fieldName() != QLatin1String("aBH") || field->asString().isEmpty())
            return;
        ClientDataSet &lines = *MxDataSet();
        FillFieldsFromQuery(Data(),
                            QStringLiteral("select ID, PM, DW, JJ from HP where BH = '%1'").arg(field->asString()),
                            lines, QStringLiteral("HPID;aPM;aDW;DJ"), true);
    }

    void TotalField(QChar event, Field *field) override
    {
        events += event;
        if (field)
            events += field->fieldName() + u';';
    }

    widgets::DbEdit *clerk;
    QString events;
};

} // namespace

class DocumentFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void newDocumentSavedWhole();
    void reopenModifyRenumber();
    void editedLineThenDeleteAboveRenumbers();
    void zeroLinesTotalReachesHeader();
    void emptyDocumentIsRefused();
    void requiredFieldsRefuseThePost_data();
    void requiredFieldsRefuseThePost();
    void refusedSaveKeepsEverythingPending_data();
    void refusedSaveKeepsEverythingPending();
    void staleDraftSaveIsRefused();
    void failedAnswerLeavesNothingPending();
    void deleteDocument_data();
    void deleteDocument();
    void auditPostsAndUnauditRemoves();
    void auditedDocumentIsReadOnly();
    void twoLevelAudit();
    void secondAuditOfTheSameLevelIsRefused();
    void auditOfAChangedDocumentIsRefused_data();
    void auditOfAChangedDocumentIsRefused();
    void numbersTakenByOthersAreSkipped();
    void copyDocument();
    void enterMovesAlongTheLine();
    void trackingReachesTotalField();
    void columnSettings();
    void gridFillsItsWidth_data();
    void gridFillsItsWidth();
    void headerDateLeftByTabAndEnter_data();
    void headerDateLeftByTabAndEnter();
    void priceDialog();
    void viewModeIsReadOnly();
    void printAndExportLayOutTheDocument();
    void defaultWarehouseWithinScope_data();
    void defaultWarehouseWithinScope();

private:
    ReceiptForm *openForm(const QString &mode);
    // Types a line's code, quantity and price through the grid's cells.
    void typeLine(ReceiptForm *form, const QString &code, double quantity, double price);
    void setCell(ReceiptForm *form, const QString &fieldName, const QString &text);
    // A new receipt with the lines (code, quantity, price), saved; its ID.
    qint64 savedReceipt(const QList<std::tuple<QString, double, double>> &lines);
    qint64 count(const QString &sql) { return m_fixture->scalar(sql).toLongLong(); }
    QStringList texts() const { return m_fixture->messages.texts(); }
    void setAuditLevels(int levels);

    std::unique_ptr<ShellFixture> m_fixture;
    QPointer<ReceiptForm> m_form;
};

void DocumentFormTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    appContext().DefaultWarehouseId = 1;
    for (const char *sql : {
             "insert into GYS (ID, BH, MC) values (1, 'G01', '华东纸业')",
             "insert into CK (ID, XH, MC) values (1, 1, '原料仓')",
             "insert into HP (ID, BH, PM, DW, JJ, JJJ, JQJ, ZT, IsMaterial, F1) values (1, 'M01', '铜版纸', '令', 120, 150, 130, 1, 1, 118)",
             "insert into HP (ID, BH, PM, DW, JJ, ZT, IsMaterial) values (2, 'M02', '油墨', '桶', 80, 1, 1)",
             "insert into HP (ID, BH, PM, DW, JJ, ZT, IsMaterial) values (3, 'M03', '胶水', '瓶', 5.5, 1, 1)",
         })
        m_fixture->exec(QString::fromUtf8(sql));
}

void DocumentFormTest::cleanupTestCase()
{
    m_fixture.reset();
}

void DocumentFormTest::init()
{
    m_fixture->messages.clear();
    setAuditLevels(1);
}

void DocumentFormTest::cleanup()
{
    if (m_form) {
        m_fixture->messages.answer(MessageButton::No);   // drop what a failed test left pending
        m_form->close();
        delete m_form;
    }
    for (const char *table : {"CGSHZB", "CGSH", "Inv_Itemlist", "TableColumns", "MaxBillNo"})
        m_fixture->exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    Data().dataSet(QStringLiteral("Cgshzb")).close();
}

void DocumentFormTest::setAuditLevels(int levels)
{
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
    rights::TGlobal::instance().createRights(Data());
}

ReceiptForm *DocumentFormTest::openForm(const QString &mode)
{
    m_form = new ReceiptForm;
    m_form->FEditMode = mode;
    m_form->show();
    return m_form;
}

void DocumentFormTest::setCell(ReceiptForm *form, const QString &fieldName, const QString &text)
{
    widgets::DataSetModel *model = form->DBGrid1->dataSetModel();
    const int row = std::max(model->currentRow(), 0);
    QVERIFY(model->setData(model->index(row, model->columnOf(fieldName)), text, Qt::EditRole));
}

void DocumentFormTest::typeLine(ReceiptForm *form, const QString &code, double quantity, double price)
{
    if (!form->MxDataSet()->isInserting() || form->MxDataSet()->isModified())
        form->aInsert->trigger();
    setCell(form, QStringLiteral("aBH"), code);
    setCell(form, QStringLiteral("SL"), QString::number(quantity));
    setCell(form, QStringLiteral("DJ"), QString::number(price));
}

qint64 DocumentFormTest::savedReceipt(const QList<std::tuple<QString, double, double>> &lines)
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    lm::testing::typeInto(form->clerk, QStringLiteral("张三"));
    for (const auto &[code, quantity, price] : lines)
        typeLine(form, code, quantity, price);
    form->aSave->trigger();
    return form->ZbDataSet()->fieldByName(QStringLiteral("ID"))->asInteger();
}

// A new receipt with two lines: one batch writes header and lines, numbered from the server's
// counter, the ID taken from the number, the lines carrying the header's values, the header
// the lines' total; the window then shows a stored draft.
void DocumentFormTest::newDocumentSavedWhole()
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    const QString month = Clock::today().toString(QStringLiteral("yyyyMM"));
    const QString number = QStringLiteral("CS") + month + QStringLiteral("0001");
    QCOMPARE(form->DBEditBillNo->text(), number);
    QCOMPARE(form->pStatus->text(), QStringLiteral("草稿"));
    QVERIFY(!form->aAudit->isEnabled());
    QCOMPARE(count(QStringLiteral("select MaxNo from MaxBillNo where TableName = 'CGSH%1'").arg(month)), 2);

    lm::testing::typeInto(form->clerk, QStringLiteral("张三"));
    typeLine(form, QStringLiteral("M01"), 2, 120);
    typeLine(form, QStringLiteral("M02"), 3, 80);
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("aPM"))->asString(), QStringLiteral("油墨"));
    QVERIFY(form->aSave->isEnabled());
    form->aSave->trigger();

    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    const qint64 id = number.mid(2).toLongLong();
    QCOMPARE(count(QStringLiteral("select count(*) from CGSHZB where ID = %1 and DJBH = '%2' and YWY = '张三' "
                                  "and JE = 480 and coalesce(uFlag, 0) = 0").arg(id).arg(number)), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from CGSH where ZBID = %1 and CKID = 1 and DJBH = '%2' "
                                  "and RQ = (select RQ from CGSHZB where ID = %1)").arg(id).arg(number)), 2);
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select HH from CGSH where ZBID = %1 order by HH").arg(id))),
             QStringLiteral("1,2"));
    QVERIFY(!form->aSave->isEnabled());
    QVERIFY(form->aAudit->isEnabled());
    QVERIFY(form->aNew->isEnabled());
    QCOMPARE(form->FEditMode, QStringLiteral("M"));
    QCOMPARE(form->ZbDataSet()->changeCount(), 0);
    QCOMPARE(form->MxDataSet()->changeCount(), 0);
    QCOMPARE(form->DBGrid1->footerText(QStringLiteral("cJE")), QStringLiteral("480.00"));
}

// Reopened as the lists open it (mode "M" on the row), a line deleted and one added: the
// lines are saved numbered 1, 2, 3 again.
void DocumentFormTest::reopenModifyRenumber()
{
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 1, 10}, {QStringLiteral("M02"), 2, 10}, {QStringLiteral("M03"), 3, 10}});
    m_form->close();
    delete m_form;

    ReceiptForm *form = openForm(QStringLiteral("M"));
    QCOMPARE(form->MxDataSet()->recordCount(), 3);
    QVERIFY(form->DBGrid1->isEditable());
    form->MxDataSet()->first();
    m_fixture->messages.answer(MessageButton::Yes);
    form->aDelete->trigger();
    typeLine(form, QStringLiteral("M01"), 4, 10);
    form->aSave->trigger();

    QVERIFY2(texts() == QStringList{QStringLiteral("确定要删除此项资料吗?")}, qPrintable(texts().join(u'|')));
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select HPID, HH from CGSH where ZBID = %1 order by HH").arg(id))),
             QStringLiteral("2:1,3:2,1:3"));
    QCOMPARE(count(QStringLiteral("select JE from CGSHZB where ID = %1").arg(id)), 90);
}

// A stored receipt whose third line was edited before its first line was deleted: the save
// renumbers the rest (2 to 1, 3 to 2) without a line taking a number another still holds.
void DocumentFormTest::editedLineThenDeleteAboveRenumbers()
{
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 1, 10}, {QStringLiteral("M02"), 2, 10}, {QStringLiteral("M03"), 3, 10}});
    m_form->close();
    delete m_form;

    ReceiptForm *form = openForm(QStringLiteral("M"));
    form->MxDataSet()->last();
    setCell(form, QStringLiteral("SL"), QStringLiteral("5"));
    form->MxDataSet()->first();
    m_fixture->messages.answer(MessageButton::Yes);
    form->aDelete->trigger();
    form->aSave->trigger();

    QVERIFY2(texts() == QStringList{QStringLiteral("确定要删除此项资料吗?")}, qPrintable(texts().join(u'|')));
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(
                 QStringLiteral("select HPID, HH, cast(SL as integer) from CGSH where ZBID = %1 order by HH").arg(id))),
             QStringLiteral("2:1:2,3:2:5"));
    QCOMPARE(count(QStringLiteral("select JE from CGSHZB where ID = %1").arg(id)), 70);
    QVERIFY(!form->aSave->isEnabled());
}

// Lines that add up to 0 set the header total to 0 as well.
void DocumentFormTest::zeroLinesTotalReachesHeader()
{
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 1, 100}});
    QCOMPARE(count(QStringLiteral("select JE from CGSHZB where ID = %1").arg(id)), 100);
    m_form->MxDataSet()->first();
    setCell(m_form, QStringLiteral("DJ"), QStringLiteral("0"));
    m_form->aSave->trigger();
    QCOMPARE(count(QStringLiteral("select JE from CGSHZB where ID = %1").arg(id)), 0);
}

// A new document whose only line is blank: the line is dropped silently, and a document
// without lines is not saved.
void DocumentFormTest::emptyDocumentIsRefused()
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    lm::testing::typeInto(form->clerk, QStringLiteral("张三"));
    form->aSave->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("单据明细为空，不能保存！")});
    QCOMPARE(count(QStringLiteral("select count(*) from CGSHZB")), 0);
    QVERIFY(form->ZbDataSet()->isInserting());
}

void DocumentFormTest::requiredFieldsRefuseThePost_data()
{
    QTest::addColumn<bool>("lineField");
    QTest::addColumn<QString>("message");
    QTest::newRow("header field with a control") << false << "'业务员'未录入, 请继续录入!";
    QTest::newRow("line field") << true << "'货品编号'未录入, 请继续录入!";
}

void DocumentFormTest::requiredFieldsRefuseThePost()
{
    QFETCH(bool, lineField);
    QFETCH(QString, message);

    ReceiptForm *form = openForm(QStringLiteral("A"));
    typeLine(form, QStringLiteral("M01"), 1, 1);
    if (lineField) {
        lm::testing::typeInto(form->clerk, QStringLiteral("张三"));
        form->aInsert->trigger();
        setCell(form, QStringLiteral("SL"), QStringLiteral("5"));
        form->aInsert->trigger();   // posting the line without its code is refused
    } else {
        form->aSave->trigger();
    }
    QCOMPARE(m_fixture->messages.last().text, message);
    QCOMPARE(m_fixture->messages.last().title, QStringLiteral("录入错误"));
    QCOMPARE(count(QStringLiteral("select count(*) from CGSHZB")), 0);
}

void DocumentFormTest::refusedSaveKeepsEverythingPending_data()
{
    QTest::addColumn<bool>("refuseHeader");
    QTest::addColumn<QString>("message");
    QTest::newRow("header refused") << true << "主表保存失败！";
    QTest::newRow("third line refused") << false << "明细表保存失败！";
}

// A refusal anywhere writes nothing, shows the server's reason and keeps every change pending;
// the retry after the cause is gone saves the document.
void DocumentFormTest::refusedSaveKeepsEverythingPending()
{
    QFETCH(bool, refuseHeader);
    QFETCH(QString, message);

    ReceiptForm *form = openForm(QStringLiteral("A"));
    const QString number = form->DBEditBillNo->text();
    const qint64 id = number.mid(2).toLongLong();
    lm::testing::typeInto(form->clerk, QStringLiteral("张三"));
    for (int line = 1; line <= 5; ++line)
        typeLine(form, QStringLiteral("M01"), line, 1);
    if (refuseHeader) {
        m_fixture->exec(QStringLiteral("insert into CGSHZB (ID, DJBH) values (%1, 'BLOCKER')").arg(id));
    } else {
        form->MxDataSet()->setRecNo(3);
        form->MxDataSet()->edit();
        form->MxDataSet()->fieldByName(QStringLiteral("S1"))->setAsString(QString(60, u'x'));
        form->MxDataSet()->post();
    }
    form->aSave->trigger();

    QCOMPARE(texts().size(), 1);
    QVERIFY2(texts().first().startsWith(message + u'\n') && texts().first().size() > message.size() + 1,
             qPrintable(texts().first()));
    QCOMPARE(count(QStringLiteral("select count(*) from CGSH")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from CGSHZB where DJBH = '%1'").arg(number)), 0);
    QVERIFY(form->aSave->isEnabled());
    QCOMPARE(form->MxDataSet()->changeCount(), 5);
    QCOMPARE(form->ZbDataSet()->updateStatus(), UpdateStatus::Inserted);

    if (refuseHeader) {
        m_fixture->exec(QStringLiteral("delete from CGSHZB where DJBH = 'BLOCKER'"));
    } else {
        form->MxDataSet()->setRecNo(3);
        setCell(form, QStringLiteral("SL"), QStringLiteral("3"));
        form->MxDataSet()->edit();
        form->MxDataSet()->fieldByName(QStringLiteral("S1"))->setAsString(QStringLiteral("ok"));
        form->MxDataSet()->post();
    }
    m_fixture->messages.clear();
    form->aSave->trigger();
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    QCOMPARE(count(QStringLiteral("select count(*) from CGSH where ZBID = %1").arg(id)), 5);
    QCOMPARE(count(QStringLiteral("select JE from CGSHZB where ID = %1").arg(id)), 15);
}

// A committed save whose lines fail to take the server's answer (a window hook that throws)
// still has the header take its own: the user hears of the failure, and nothing stays pending
// to be written a second time.
void DocumentFormTest::failedAnswerLeavesNothingPending()
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    const QString number = form->DBEditBillNo->text();
    lm::testing::typeInto(form->clerk, QStringLiteral("张三"));
    typeLine(form, QStringLiteral("M01"), 1, 10);
    typeLine(form, QStringLiteral("M02"), 2, 10);
    ClientDataSet &lines = *form->MxDataSet();
    const DataSetEvents::Hook kept = lines.events().afterApplyUpdates;
    lines.events().afterApplyUpdates = [](ClientDataSet &) { throw DataError(QStringLiteral("明细的答复处理失败")); };
    form->aSave->trigger();
    lines.events().afterApplyUpdates = kept;

    QVERIFY2(texts().size() == 1 && texts().first().contains(QStringLiteral("明细的答复处理失败")), qPrintable(texts().join(u'|')));
    QCOMPARE(form->ZbDataSet()->changeCount(), 0);
    QCOMPARE(lines.changeCount(), 0);
    m_fixture->messages.clear();
    form->aSave->trigger();
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    QCOMPARE(count(QStringLiteral("select count(*) from CGSHZB where DJBH = '%1'").arg(number)), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from CGSH where ZBID = %1").arg(number.mid(2))), 2);
}

// Another user audits the draft while this window edits it: the save is refused and the
// stored document stays as it was.
void DocumentFormTest::staleDraftSaveIsRefused()
{
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 1, 10}});
    m_form->MxDataSet()->first();
    setCell(m_form, QStringLiteral("SL"), QStringLiteral("7"));
    m_fixture->exec(QStringLiteral("update CGSHZB set uFlag = 1 where ID = %1").arg(id));
    m_form->aSave->trigger();
    QCOMPARE(texts().size(), 1);
    QVERIFY(texts().first().startsWith(QStringLiteral("主表保存失败！")));
    QCOMPARE(count(QStringLiteral("select SL from CGSH where ZBID = %1").arg(id)), 1);
    QVERIFY(m_form->aSave->isEnabled());
}

void DocumentFormTest::deleteDocument_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("storedLevel");   // set behind the window's back; -1: left as saved
    QTest::addColumn<bool>("deleted");
    QTest::newRow("draft") << 1 << -1 << true;
    QTest::newRow("audited by another user meanwhile") << 1 << 1 << false;
    QTest::newRow("partly audited, 1 of 2") << 2 << 1 << false;
}

// A draft goes with its lines in one transaction; a document audited at any level, also one
// the window still shows as a draft, is refused and kept whole.
void DocumentFormTest::deleteDocument()
{
    QFETCH(int, levels);
    QFETCH(int, storedLevel);
    QFETCH(bool, deleted);

    setAuditLevels(levels);
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 1, 10}, {QStringLiteral("M02"), 1, 10}});
    if (storedLevel >= 0)
        m_fixture->exec(QStringLiteral("update CGSHZB set uFlag = %1 where ID = %2").arg(storedLevel).arg(id));
    m_fixture->messages.clear();
    m_fixture->messages.answer(MessageButton::Yes);
    m_form->aDel->trigger();

    QCOMPARE(count(QStringLiteral("select count(*) from CGSHZB where ID = %1").arg(id)), deleted ? 0 : 1);
    QCOMPARE(count(QStringLiteral("select count(*) from CGSH where ZBID = %1").arg(id)), deleted ? 0 : 2);
    QVERIFY(!texts().isEmpty());
    QCOMPARE(texts().last(), deleted ? QStringLiteral("确定要删除此张单吗?")
                                     : QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
    QCOMPARE(m_form->ZbDataSet()->changeCount(), 0);
    QCOMPARE(m_form->ZbDataSet()->recordCount(), deleted ? 0 : 1);
}

// Auditing a receipt (one level) posts one ledger row per line, in with its quantity, price,
// amount, supplier, clerk, warehouse and purchase type; un-auditing removes them.
void DocumentFormTest::auditPostsAndUnauditRemoves()
{
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 2, 120}, {QStringLiteral("M02"), 3, 80}});
    const QString number = m_form->DBEditBillNo->text();
    m_fixture->messages.answer(MessageButton::Yes);
    m_form->aAudit->trigger();

    QCOMPARE(texts(), QStringList{QStringLiteral("确定要审核此单据吗?")});
    QCOMPARE(count(QStringLiteral("select uFlag from CGSHZB where ID = %1").arg(id)), 1);
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(
                 QStringLiteral("select BillType || Flag, HPID, HH, SL, DJ, JE, CustVendID, Employee, CKID, F1 "
                                "from Inv_Itemlist where DJBH = '%1' order by HH").arg(number))),
             QStringLiteral("CS1:1:1:2.0:120.0:240.0:1:张三:1:2.0,CS1:2:2:3.0:80.0:240.0:1:张三:1:2.0"));
    QCOMPARE(m_form->pStatus->text(), QStringLiteral("已审核"));
    QVERIFY(m_form->aUnAudit->isEnabled());
    QVERIFY(!m_form->aAudit->isEnabled());

    m_fixture->messages.clear();
    m_fixture->messages.answer(MessageButton::Yes);
    m_form->aUnAudit->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("确定要反审此单据吗?")});
    QCOMPARE(count(QStringLiteral("select uFlag from CGSHZB where ID = %1").arg(id)), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from Inv_Itemlist")), 0);
    QCOMPARE(m_form->pStatus->text(), QStringLiteral("草稿"));
    QVERIFY(m_form->DBGrid1->isEditable());

    m_fixture->messages.clear();
    m_form->aUnAuditExecute();
    QCOMPARE(texts(), QStringList{QStringLiteral("本单据已经反审！")});
}

// An audited document takes no edit: the grid and the header panel are closed to input, the
// header refuses to enter editing, and no line can be added or deleted.
void DocumentFormTest::auditedDocumentIsReadOnly()
{
    savedReceipt({{QStringLiteral("M01"), 1, 10}});
    m_fixture->messages.answer(MessageButton::Yes);
    m_form->aAudit->trigger();
    QVERIFY(!m_form->DBGrid1->isEditable());
    QVERIFY(!m_form->Panel1->isEnabled());
    QVERIFY(!m_form->aInsert->isEnabled());
    QVERIFY(!m_form->aDelete->isEnabled());
    QVERIFY(!m_form->aDel->isEnabled());
    QVERIFY_THROWS_EXCEPTION(Abort, m_form->ZbDataSet()->edit());
    QVERIFY_THROWS_EXCEPTION(Abort, m_form->MxDataSet()->edit());
    QVERIFY(!m_form->aSave->isEnabled());

    m_fixture->messages.clear();
    m_form->aAuditExecute();
    QCOMPARE(texts(), QStringList{QStringLiteral("本单据已经审核")});
}

// With two audit levels the first audit only raises uFlag; the second posts. The button names
// the level it performs.
void DocumentFormTest::twoLevelAudit()
{
    setAuditLevels(2);
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 5, 1}});
    QCOMPARE(m_form->aAudit->text(), QStringLiteral("一审"));
    m_fixture->messages.answer(MessageButton::Yes);
    m_form->aAudit->trigger();
    QCOMPARE(count(QStringLiteral("select uFlag from CGSHZB where ID = %1").arg(id)), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Inv_Itemlist")), 0);
    QCOMPARE(m_form->pStatus->text(), QStringLiteral("草稿"));
    QCOMPARE(m_form->aAudit->text(), QStringLiteral("二审"));
    QVERIFY(!m_form->DBGrid1->isEditable());
    QVERIFY(!m_form->aDel->isEnabled());

    m_fixture->messages.answer(MessageButton::Yes);
    m_form->aAudit->trigger();
    QCOMPARE(count(QStringLiteral("select uFlag from CGSHZB where ID = %1").arg(id)), 2);
    QCOMPARE(count(QStringLiteral("select sum(Flag * SL) from Inv_Itemlist")), 5);
    QCOMPARE(m_form->pStatus->text(), QStringLiteral("已审核"));
    QCOMPARE(m_form->aAudit->text(), QStringLiteral("二审"));
    QVERIFY(!m_form->aAudit->isEnabled());
}

// Another user audits the same receipt first: this window's audit is refused with the
// server's reason, posts nothing a second time and shows the document as stored.
void DocumentFormTest::secondAuditOfTheSameLevelIsRefused()
{
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 1, 1}, {QStringLiteral("M02"), 1, 1}});
    {
        ClientDataSet other;
        other.setDataService(&m_fixture->admin());
        other.setProviderName(QStringLiteral("pTmp"));
        other.setCommandText(QStringLiteral("select * from CGSHZB where ID = %1").arg(id));
        other.open();
        ClientDataSet noLines;
        const DocumentWrite first = auditDocument(m_fixture->admin(), {other, noLines, QStringLiteral("CGSHZB"), QStringLiteral("CGSH")},
                                                  {0, 1, 1, false});
        QVERIFY2(first.done(), qPrintable(first.message));
    }
    m_fixture->messages.answer(MessageButton::Yes);
    m_form->aAudit->trigger();
    QCOMPARE(texts().size(), 2);
    QVERIFY(texts().last().startsWith(QStringLiteral("主表保存出错！\n")));
    QCOMPARE(count(QStringLiteral("select count(*) from Inv_Itemlist")), 2);
    QCOMPARE(m_form->pStatus->text(), QStringLiteral("已审核"));
    QCOMPARE(m_form->ZbDataSet()->changeCount(), 0);
}

void DocumentFormTest::auditOfAChangedDocumentIsRefused_data()
{
    QTest::addColumn<bool>("audited");   // the window un-audits rather than audits
    QTest::newRow("audit") << false;
    QTest::newRow("un-audit") << true;
}

// Another user changes a line and the total after this window read the document (for an
// audited one: un-audits, changes and audits it again). The window's audit step would pass
// what the auditor never saw: it is refused, the level stays and the ledger is left alone.
void DocumentFormTest::auditOfAChangedDocumentIsRefused()
{
    QFETCH(bool, audited);
    // A total that is no whole number (30.3) is matched exactly: the unchanged one audits.
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 1, 10.1}, {QStringLiteral("M02"), 2, 10.1}});
    if (audited) {
        m_fixture->messages.answer(MessageButton::Yes);
        m_form->aAudit->trigger();
        QCOMPARE(count(QStringLiteral("select uFlag from CGSHZB where ID = %1").arg(id)), 1);
    }
    const qint64 ledgerRows = count(QStringLiteral("select count(*) from Inv_Itemlist"));
    m_fixture->exec(QStringLiteral("update CGSH set SL = 5 where ZBID = %1 and HH = 1").arg(id));
    m_fixture->exec(QStringLiteral("update CGSHZB set JE = JE + 40 where ID = %1").arg(id));

    m_fixture->messages.clear();
    m_fixture->messages.answer(MessageButton::Yes);
    if (audited)
        m_form->aUnAudit->trigger();
    else
        m_form->aAudit->trigger();

    QCOMPARE(texts().size(), 2);
    QCOMPARE(texts().last(), QStringLiteral("主表保存出错！\n单据已被其他用户修改，请重新打开后再修改"));
    QCOMPARE(count(QStringLiteral("select uFlag from CGSHZB where ID = %1").arg(id)), audited ? 1 : 0);
    QCOMPARE(count(QStringLiteral("select count(*) from Inv_Itemlist")), ledgerRows);
    QCOMPARE(m_form->pStatus->text(), audited ? QStringLiteral("已审核") : QStringLiteral("草稿"));
}

// Numbers come from the server's counter: a number another session took is never reused.
void DocumentFormTest::numbersTakenByOthersAreSkipped()
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    const QString month = Clock::today().toString(QStringLiteral("yyyyMM"));
    QCOMPARE(form->DBEditBillNo->text(), QStringLiteral("CS") + month + QStringLiteral("0001"));
    const QString other = m_fixture->admin()
                              .call(remote::Module::Datas, QStringLiteral("NextBillNo"),
                                    {QStringLiteral("CS"), Clock::today().toString(Qt::ISODate), QStringLiteral("CGSH")})
                              .toString();
    QCOMPARE(other, QStringLiteral("CS") + month + QStringLiteral("0002"));
    form->aCancelExecute();   // the draft is dropped; its number stays used
    form->aNewExecute();
    QCOMPARE(form->DBEditBillNo->text(), QStringLiteral("CS") + month + QStringLiteral("0003"));
}

// "复制单据" starts a new document with the copied header and lines: a new number, today's
// date, not audited, the lines without their source references.
void DocumentFormTest::copyDocument()
{
    const qint64 id = savedReceipt({{QStringLiteral("M01"), 2, 100}, {QStringLiteral("M02"), 1, 50}});
    m_fixture->exec(QStringLiteral("update CGSH set SRCNO = 'DD01', SRCSEQ = 3 where ZBID = %1").arg(id));
    m_fixture->exec(QStringLiteral("update CGSHZB set RQ = '2008-08-15', uFlag = 0 where ID = %1").arg(id));
    m_form->close();
    delete m_form;
    ReceiptForm *form = openForm(QStringLiteral("M"));
    form->Menu_CopyBillClick();

    QVERIFY(form->ZbDataSet()->isInserting());
    QVERIFY(form->DBEditBillNo->text().endsWith(QStringLiteral("0002")));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("RQ"))->asDate(), Clock::today());
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("YWY"))->asString(), QStringLiteral("张三"));
    QCOMPARE(form->MxDataSet()->recordCount(), 2);
    form->aSave->trigger();
    const qint64 copy = form->ZbDataSet()->fieldByName(QStringLiteral("ID"))->asInteger();
    QCOMPARE(copy, id + 1);
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(
                 QStringLiteral("select HPID, SL, DJ, SRCNO from CGSH where ZBID = %1 order by HH").arg(copy))),
             QStringLiteral("1:2.0:100.0:-,2:1.0:50.0:-"));

    m_fixture->messages.clear();
    form->aNewExecute();
    form->Menu_CopyBillClick();
    QCOMPARE(texts().last(), QStringLiteral("单据处于插入状态，不能复制！"));
}

// Enter moves to the next writable cell of the line, skipping read-only ones, and from the
// last one to a new line.
void DocumentFormTest::enterMovesAlongTheLine()
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    widgets::DbGrid *grid = form->DBGrid1;
    widgets::DataSetModel *model = grid->dataSetModel();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    grid->setFocus();
    QCOMPARE(grid->selectedColumn(), model->columnOf(QStringLiteral("aBH")));
    QTest::keyClick(grid, Qt::Key_M, Qt::ShiftModifier);   // typing opens the cell
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("aPM"))->asString(), QStringLiteral("铜版纸"));
    QCOMPARE(grid->selectedColumn(), model->columnOf(QStringLiteral("SL")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid->selectedColumn(), model->columnOf(QStringLiteral("DJ")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid->selectedColumn(), model->columnOf(QStringLiteral("NSL")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form->MxDataSet()->recordCount(), 1);
    QVERIFY(form->MxDataSet()->isInserting());
    QCOMPARE(grid->selectedColumn(), model->columnOf(QStringLiteral("aBH")));
}

// Field changes of a line reach TotalField while it is edited, and deleting a line or
// cancelling a new one reports 'D'.
void DocumentFormTest::trackingReachesTotalField()
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    form->events.clear();
    setCell(form, QStringLiteral("SL"), QStringLiteral("4"));
    QVERIFY(form->events.contains(QStringLiteral("ESL;")));
    QCOMPARE(form->OldValue(QStringLiteral("SL")).toDouble(), 1.0);
    form->events.clear();
    form->MxDataSet()->cancel();
    QCOMPARE(form->events, QStringLiteral("D"));
}

// "格式" keeps widths and visibility per window under the column titles; they apply the next
// time the window opens, and "恢复" drops them.
void DocumentFormTest::columnSettings()
{
    savedReceipt({{QStringLiteral("M01"), 1, 1}});
    lm::testing::ModalDriver driver;
    driver.next<TfrmTableColumnsEdit>(QStringLiteral("frmTableColumnsEdit"), [](TfrmTableColumnsEdit *window) {
        ClientDataSet *settings = window->grid()->dataSet();
        QVERIFY(settings->locate(QStringLiteral("ColumnName"), QStringLiteral("单位")));
        settings->edit();
        settings->fieldByName(QStringLiteral("IsShow"))->setText(QStringLiteral("否"));
        settings->post();
        QVERIFY(settings->locate(QStringLiteral("ColumnName"), QStringLiteral("品名")));
        settings->edit();
        settings->fieldByName(QStringLiteral("Width"))->setAsInteger(222);
        settings->post();
        window->btnOk->click();
    });
    m_form->aFormat->trigger();
    QVERIFY(driver.finished());
    QCOMPARE(texts().last(), QStringLiteral("格式设置成功，请关闭单据重新打开！"));
    QCOMPARE(count(QStringLiteral("select count(*) from TableColumns where TableName = 'mnuCgsh'")), 9);
    m_form->close();
    delete m_form;

    ReceiptForm *form = openForm(QStringLiteral("M"));
    widgets::DataSetModel *model = form->DBGrid1->dataSetModel();
    QVERIFY(form->DBGrid1->isColumnHidden(model->columnOf(QStringLiteral("aDW"))));
    QCOMPARE(form->DBGrid1->columnWidth(model->columnOf(QStringLiteral("aPM"))), 222);

    driver.next<TfrmTableColumnsEdit>(QStringLiteral("frmTableColumnsEdit"),
                                      [](TfrmTableColumnsEdit *window) { window->btnRestore->click(); });
    m_fixture->messages.answer(MessageButton::Yes);
    form->aFormat->trigger();
    QVERIFY(driver.finished());
    QCOMPARE(texts().last(), QStringLiteral("已恢复到默认格式，请关闭单据重新打开！"));
    QCOMPARE(count(QStringLiteral("select count(*) from TableColumns")), 0);
}

// A new document's grid: text columns have room before anything is typed and the widest one
// (品名) takes the rest of the width, unless the user's column settings give it a width.
void DocumentFormTest::gridFillsItsWidth_data()
{
    QTest::addColumn<int>("nameWidth");
    QTest::newRow("own widths") << 0;
    QTest::newRow("width of the name set") << 150;
}

void DocumentFormTest::gridFillsItsWidth()
{
    QFETCH(int, nameWidth);
    if (nameWidth > 0)
        m_fixture->exec(QStringLiteral("insert into TableColumns (TableName, ColumnName, IsShow, Width) "
                                       "values ('mnuCgsh', '品名', 1, %1)")
                            .arg(nameWidth));
    ReceiptForm *form = openForm(QStringLiteral("A"));
    form->resize(900, 500);
    QCoreApplication::processEvents();
    widgets::DbGrid *grid = form->DBGrid1;
    const QHeaderView *header = grid->horizontalHeader();
    const int name = grid->dataSetModel()->columnOf(QStringLiteral("aPM"));
    const int unit = grid->dataSetModel()->columnOf(QStringLiteral("aDW"));
    QVERIFY2(grid->columnWidth(unit) >= 2 * grid->fontMetrics().horizontalAdvance(u'汉'),
             qPrintable(QString::number(grid->columnWidth(unit))));
    if (nameWidth > 0) {
        QCOMPARE(grid->columnWidth(name), nameWidth);
        QVERIFY(header->length() < grid->viewport()->width());
    } else {
        QCOMPARE(header->length(), grid->viewport()->width());
        QVERIFY(grid->columnWidth(name) > 10 * grid->fontMetrics().horizontalAdvance(u'汉'));
    }
}

// Tab and Enter take the clerk from the header's date to the next field, whichever part of
// the date the cursor is in.
void DocumentFormTest::headerDateLeftByTabAndEnter_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void DocumentFormTest::headerDateLeftByTabAndEnter()
{
    QFETCH(int, key);
    ReceiptForm *form = openForm(QStringLiteral("A"));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->BillDate->setFocus();
    form->BillDate->setCurrentSection(QDateTimeEdit::YearSection);
    QCOMPARE(QApplication::focusWidget(), form->BillDate);
    QTest::keyClick(form->BillDate, Qt::Key(key));
    QVERIFY(QApplication::focusWidget() != form->BillDate);
    QVERIFY(form->BillDate->value().isValid());
}

// The price dialog lists the item's prices; a chosen one becomes its bare value in the line.
void DocumentFormTest::priceDialog()
{
    ReceiptForm *form = openForm(QStringLiteral("A"));
    setCell(form, QStringLiteral("aBH"), QStringLiteral("M01"));
    lm::testing::ModalDriver driver;
    QStringList offered;
    driver.next<TFrmSelectPrice>(QStringLiteral("FrmSelectPrice"), [&offered](TFrmSelectPrice *dialog) {
        for (int i = 0; i < dialog->priceBox()->count(); ++i)
            offered << dialog->priceBox()->itemText(i);
        QCOMPARE(dialog->itemName()->text(), QStringLiteral("铜版纸"));
        QCOMPARE(dialog->priceBox()->currentText(), QStringLiteral("120"));
        dialog->priceBox()->setCurrentIndex(1);
        emit dialog->priceBox()->activated(1);
        dialog->btnOk->click();
    });
    form->DBGrid1EditButtonClick(form->MxDataSet()->fieldByName(QStringLiteral("DJ")));
    QVERIFY(driver.finished());
    QCOMPARE(offered, (QStringList{QStringLiteral("采购价：120"), QStringLiteral("销售价：150"), QStringLiteral("领用价：130"),
                                   QStringLiteral("参考价格一：118"), QStringLiteral("参考价格二：0"),
                                   QStringLiteral("参考价格三：0")}));
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("DJ"))->asFloat(), 150.0);
}

// Mode "V": nothing can change, neither the document nor the shared datasets while it is open.
void DocumentFormTest::viewModeIsReadOnly()
{
    savedReceipt({{QStringLiteral("M01"), 1, 1}});
    m_form->close();
    delete m_form;
    ReceiptForm *form = openForm(QStringLiteral("V"));
    QVERIFY(!form->DBGrid1->isEditable());
    for (QAction *act : {form->aNew, form->aSave, form->aCancel, form->aDel, form->aInsert, form->aDelete, form->aUnAudit})
        QVERIFY2(!act->isEnabled(), qPrintable(act->objectName()));
    QVERIFY(form->aExit->isEnabled());
    QVERIFY(form->ZbDataSet()->isReadOnly());
    form->close();
    QVERIFY(!Data().dataSet(QStringLiteral("Cgshzb")).isReadOnly());
    QVERIFY(!Data().dataSet(QStringLiteral("Cgsh")).isActive());
}

// "打印" previews the document laid out on a sheet; "导出Excel" proposes the caption as the
// file name, and a cancelled dialog writes nothing. (The sheet itself: tst_document_sheet.)
void DocumentFormTest::printAndExportLayOutTheDocument()
{
    savedReceipt({{QStringLiteral("M01"), 1, 1}});
    QTemporaryDir dir;
    print::PdfPreviewService pdf(dir.filePath(QStringLiteral("document.pdf")));
    print::PreviewService *old = print::setPreviewService(&pdf);
    m_form->aPrint->trigger();
    print::setPreviewService(old);
    QCOMPARE(pdf.previewCount(), 1);
    QCOMPARE(pdf.lastTitle(), m_form->windowTitle());
    QVERIFY(print::pdfPageCount(pdf.path()) > 0);
    m_fixture->dialogs.answer(QString());
    m_form->Menu_ExportExcelClick();
    QCOMPARE(m_fixture->dialogs.requests().last().fileName, m_form->windowTitle());
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
}

void DocumentFormTest::defaultWarehouseWithinScope_data()
{
    QTest::addColumn<QString>("warehouses");   // the Ck list as the main window scopes it
    QTest::addColumn<int>("warehouse");
    QTest::newRow("in scope") << "select * from CK" << 1;
    QTest::newRow("outside the scope") << "select * from CK where F1 in (-1)" << 0;
}

// A new document starts in the user's default warehouse only when the user's department
// scope shows it.
void DocumentFormTest::defaultWarehouseWithinScope()
{
    QFETCH(QString, warehouses);
    QFETCH(int, warehouse);

    ClientDataSet &list = Data().dataSet(QStringLiteral("Ck"));
    list.close();
    list.setCommandText(warehouses);
    ReceiptForm *form = openForm(QStringLiteral("A"));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("CKID"))->asInteger(), warehouse);
    list.close();
    list.setCommandText(QString());
}

QTEST_MAIN(DocumentFormTest)
#include "tst_document_form.moc"
