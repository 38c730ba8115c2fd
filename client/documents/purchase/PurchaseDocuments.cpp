#include "client/documents/purchase/PurchaseDocuments.h"

#include "client/basedata/references/ReferDialogs.h"
#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Documents.h"
#include "client/data/sql/PurchaseDocuments.h"
#include "client/documents/form/DocumentFormTools.h"
#include "client/reports/rpt/DrillDown.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QToolBar>

namespace lm::client {

namespace {

const QString kNoSupplier = QStringLiteral("请先录入供应商资料。");

// The supplier picked into a header: GYSID and the name aGYSMC.
void pickSupplierInto(QWidget *form, const widgets::DbButtonEdit *edit, ClientDataSet &header)
{
    if (!edit->fieldLink()->canModify())
        return;
    const auto picked = pickFromCatalogue(form, QStringLiteral("TfrmVendCust"));
    if (!picked)
        return;
    ensureEditing(header);
    header.fieldByName(QStringLiteral("GYSID"))->setAsString(picked->first);
    header.fieldByName(QStringLiteral("aGYSMC"))->setAsString(picked->second);
}

} // namespace

// ---- Receipt and return

PurchaseGoodsForm::PurchaseGoodsForm(const Setup &setup, QWidget *parent)
    : TfrmComDj(parent)
    , m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    DataSource *header = &Data().dataSource(setup.headerDataSet);
    edtGYS = boundControl<widgets::DbButtonEdit>("edtGYS", header, "aGYSMC");
    edtYWY = boundControl<widgets::DbButtonEdit>("edtYWY", header, "YWY");
    cbCK = boundLookup("cbCK", "Ck", header, "CKID", widgets::DataControlKind::GridLookup);
    edtPH = boundControl<widgets::DbEdit>("edtPH", header, "PH");
    edtBZ = boundControl<widgets::DbEdit>("edtBZ", header, "BZ");
    cbSFKFS = boundLookup("cbSFKFS", "Sfkfs", header, "SFKFSID");
    cbZH = boundLookup("cbZH", "Zh", header, "ZHID");
    edtXFJE = boundControl<widgets::DbEdit>("edtXFJE", header, "XFJE");
    cbFPLX = nullptr;
    edtFKQX = nullptr;
    addHeaderField(0, 0, QStringLiteral("供 应 商"), edtGYS);
    addHeaderField(0, 1, QStringLiteral("业务员"), edtYWY);
    addHeaderField(0, 2, setup.warehouseLabel, cbCK);
    if (setup.receipt) {
        cbFPLX = boundControl<widgets::DbComboBox>("cbFPLX", header, "aFPLX");
        cbFPLX->addItems(invoiceTypes());
        edtFKQX = boundControl<widgets::DbEdit>("edtFKQX", header, "FKQX");
        addHeaderField(1, 0, QStringLiteral("发票类型"), cbFPLX);
        addHeaderField(1, 1, QStringLiteral("发票号码"), edtPH);
        addHeaderField(1, 2, QStringLiteral("付款期限"), edtFKQX);
    } else {
        addHeaderField(1, 0, QStringLiteral("发票号码"), edtPH);
    }
    addHeaderField(2, 0, QStringLiteral("结算方式"), cbSFKFS);
    addHeaderField(2, 1, QStringLiteral("付款账户"), cbZH);
    addHeaderField(2, 2, QStringLiteral("现付金额"), edtXFJE);
    addHeaderField(3, 0, QStringLiteral("摘    要"), edtBZ, 3);
    acceptAmountKeysOnly(edtXFJE);
    on(edtXFJE, &QLineEdit::textEdited, [this](const QString &text) { enableSettlement(text); });
    on(edtGYS, &widgets::DbButtonEdit::buttonClicked, [this] { pickSupplier(); });
    on(edtYWY, &widgets::DbButtonEdit::buttonClicked, [this] { pickClerk(); });
}

void PurchaseGoodsForm::FormShow()
{
    refreshLists({"Ck", "Sfkfs", "Zh"});
    setDataSources(&Data().dataSource(m_setup.headerDataSet), &Data().dataSource(m_setup.lineDataSet));
    FObjectName = m_setup.rightsObject;
    strMxDetailTables = m_setup.lineTable;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbMustFields = m_setup.mustFields;
    strMxMustFields = QStringLiteral("ABH");
    strAutoPickFields = QStringLiteral("AGYSBH");
    strMxSeqField = QStringLiteral("HH");
    FNewIDByMax = true;
    MxColumns = {{QStringLiteral("HH"), QStringLiteral("序号")},
                 {QStringLiteral("aBH"), QStringLiteral("货品编号")},
                 {QStringLiteral("aPM"), QStringLiteral("品名")},
                 {QStringLiteral("aGG"), QStringLiteral("规格")},
                 {QStringLiteral("aDW"), QStringLiteral("单位")},
                 {QStringLiteral("SL"), QStringLiteral("数量")},
                 {QStringLiteral("DJ"), QStringLiteral("单价")},
                 {QStringLiteral("NSL"), QStringLiteral("税率")},
                 {QStringLiteral("cJE"), m_setup.amountTitle},
                 {QStringLiteral("SRCNO"), QStringLiteral("订单号"), false}};
    ZbLabels = {{QStringLiteral("aGYSMC"), QStringLiteral("供应商")},
                {QStringLiteral("YWY"), QStringLiteral("业务员")},
                {QStringLiteral("CKID"), m_setup.warehouseLabel},
                {QStringLiteral("aFPLX"), QStringLiteral("发票类型")},
                {QStringLiteral("SFKFSID"), QStringLiteral("结算方式")},
                {QStringLiteral("ZHID"), QStringLiteral("付款账户")},
                {QStringLiteral("XFJE"), QStringLiteral("现付金额")}};
    DBGrid1->setColumnReadOnly(QStringLiteral("cJE"));
    TfrmComDj::FormShow();
}

void PurchaseGoodsForm::IniRecord()
{
    ClientDataSet &header = *ZbDataSet();
    const bool hasRow = !header.isEmpty() || header.isInserting();
    MxDataSet()->setCommandText((*m_setup.lines)(hasRow ? header.fieldByName(QStringLiteral("ID"))->asInteger() : 0));
    TfrmComDj::IniRecord();
    enableSettlement(hasRow ? header.fieldByName(QStringLiteral("XFJE"))->asString() : QString());
}

void PurchaseGoodsForm::enableSettlement(const QString &cashText)
{
    const bool cash = typedAmount(cashText) != 0;
    cbSFKFS->setEnabled(cash);
    cbZH->setEnabled(cash);
}

void PurchaseGoodsForm::ZbOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    dataSet.fieldByName(QStringLiteral("CKID"))->setAsInteger(DefaultWarehouse());
    dataSet.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
    if (m_setup.receipt) {
        dataSet.fieldByName(QStringLiteral("aFPLX"))->setAsString(invoiceTypes().first());
        dataSet.fieldByName(QStringLiteral("FPLX"))->setAsInteger(1);
    }
    dataSet.fieldByName(QStringLiteral("YWY"))->setAsString(QString());
    dataSet.fieldByName(QStringLiteral("CZY"))->setAsString(appContext().UserName);
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(m_setup.prefix, m_setup.lineTable));
}

double PurchaseGoodsForm::invoiceTaxRate() const
{
    return invoiceTypeTaxRate(ZbDataSet()->fieldByName(QStringLiteral("aFPLX"))->asString());
}

void PurchaseGoodsForm::sZbDataChange(Field *field)
{
    ClientDataSet &header = *ZbDataSet();
    if (!field || !header.isEditing())
        return;
    if (isField(field, "CKID")) {
        showListName(header, "aCKMC", "Ck", field);
    } else if (isField(field, "ZHID")) {
        showListName(header, "aZHMC", "Zh", field);
    } else if (isField(field, "SFKFSID")) {
        showListName(header, "aSFKFSMC", "Sfkfs", field);
    } else if (m_setup.receipt && isField(field, "aFPLX")) {
        const qsizetype index = invoiceTypes().indexOf(field->asString());
        if (index < 0)
            return;
        header.fieldByName(QStringLiteral("FPLX"))->setAsInteger(int(index) + 1);
        // Every line takes the tax rate of the new invoice type; the current line stays.
        ClientDataSet &lines = *MxDataSet();
        if (!lines.isActive() || lines.isEmpty())
            return;
        const double rate = invoiceTypeTaxRate(field->asString());
        lines.checkBrowseMode();
        const Bookmark current = lines.bookmark();
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.edit();
            lines.fieldByName(QStringLiteral("NSL"))->setAsFloat(rate);
            lines.post();
        }
        if (!current.isNull() && lines.bookmarkValid(current))
            lines.gotoBookmark(current);
    }
}

void PurchaseGoodsForm::MxOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::MxOnNewRecord(dataSet);
    if (m_setup.receipt)
        dataSet.fieldByName(QStringLiteral("NSL"))->setAsFloat(invoiceTaxRate());
}

// A typed item code fills the line from the item; a code that names no item opens the picker.
void PurchaseGoodsForm::sMxDataChange(Field *field)
{
    ClientDataSet &lines = *MxDataSet();
    if (!isField(field, "aBH") || field->asString().isEmpty() || !lines.isEditing())
        return;
    QVariant id, name, unit, model, price;
    {
        PooledDataSet item(Data());
        item->setCommandText(sql::itemByCode(field->asString()));
        item->open();
        if (item->isEmpty()) {
            TfrmComDj::DBGrid1EditButtonClick(field);
            return;
        }
        id = item->fieldByName(QStringLiteral("ID"))->value();
        name = item->fieldByName(QStringLiteral("PM"))->value();
        unit = item->fieldByName(QStringLiteral("DW"))->value();
        model = item->fieldByName(QStringLiteral("GG"))->value();
        price = item->fieldByName(QStringLiteral("JJ"))->value();
    }
    lines.fieldByName(QStringLiteral("HPID"))->setValue(id);
    lines.fieldByName(QStringLiteral("aPM"))->setValue(name);
    lines.fieldByName(QStringLiteral("aDW"))->setValue(unit);
    lines.fieldByName(QStringLiteral("aGG"))->setValue(model);
    // A receipt takes the item's purchase price; a return keeps a price typed before the code.
    Field *linePrice = lines.fieldByName(QStringLiteral("DJ"));
    if (m_setup.receipt || linePrice->asFloat() == 0)
        linePrice->setValue(price);
}

void PurchaseGoodsForm::aSaveExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (!header.isEmpty() || header.isInserting()) {
        if (typedAmount(edtXFJE->text()) == 0) {
            if (header.fieldByName(QStringLiteral("SFKFSID"))->asInteger() != 0
                || header.fieldByName(QStringLiteral("ZHID"))->asInteger() != 0) {
                ensureEditing(header);
                header.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
                header.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
            }
        } else if (header.fieldByName(QStringLiteral("SFKFSID"))->asInteger() == 0) {
            widgets::showMessage(QStringLiteral("结算方式不能为空！"));
            return;
        } else if (header.fieldByName(QStringLiteral("ZHID"))->asInteger() == 0) {
            widgets::showMessage(QStringLiteral("付款账户不能为空！"));
            return;
        }
    }
    TfrmComDj::aSaveExecute();
}

void PurchaseGoodsForm::pickSupplier()
{
    pickSupplierInto(this, edtGYS, *ZbDataSet());
}

void PurchaseGoodsForm::pickClerk()
{
    if (!edtYWY->fieldLink()->canModify())
        return;
    const auto picked = pickFromCatalogue(this, QStringLiteral("TfrmEemployee"));
    if (!picked)
        return;
    ensureEditing(*ZbDataSet());
    ZbDataSet()->fieldByName(QStringLiteral("YWY"))->setAsString(picked->first);
}

TfrmPurIn::TfrmPurIn(QWidget *parent)
    : PurchaseGoodsForm({.caption = QStringLiteral("采购入库单"),
                         .objectName = QStringLiteral("frmPurIn"),
                         .headerDataSet = QStringLiteral("Cgshzb"),
                         .lineDataSet = QStringLiteral("Cgsh"),
                         .rightsObject = QStringLiteral("mnuCgsh"),
                         .lineTable = QStringLiteral("CGSH"),
                         .prefix = QStringLiteral("CS"),
                         .warehouseLabel = QStringLiteral("进货仓"),
                         .mustFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY"),
                         .amountTitle = QStringLiteral("价税合计"),
                         .lines = &sql::purchaseReceiptLines,
                         .receipt = true},
                        parent)
{
}

void TfrmPurIn::aReferExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (header.fieldByName(QStringLiteral("aGYSMC"))->asString().isEmpty()) {
        widgets::messageBox(kNoSupplier, QStringLiteral("提醒你"), widgets::MessageIcon::Information);
        edtGYS->setFocus();
        return;
    }
    ShowOrderReferDialog(this, QStringLiteral("引用采购订单"), *MxDataSet(),
                         u'(' + header.fieldByName(QStringLiteral("GYSID"))->asString() + u')',
                         header.fieldByName(QStringLiteral("aGYSMC"))->asString());
}

TfrmPurOut::TfrmPurOut(QWidget *parent)
    : PurchaseGoodsForm({.caption = QStringLiteral("采购退货单"),
                         .objectName = QStringLiteral("frmPurOut"),
                         .headerDataSet = QStringLiteral("Cgthzb"),
                         .lineDataSet = QStringLiteral("Cgth"),
                         .rightsObject = QStringLiteral("mnuCgth"),
                         .lineTable = QStringLiteral("CGTH"),
                         .prefix = QStringLiteral("CT"),
                         .warehouseLabel = QStringLiteral("退货仓"),
                         .mustFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ATHLX;YWY"),
                         .amountTitle = QStringLiteral("金额"),
                         .lines = &sql::purchaseReturnLines,
                         .receipt = false},
                        parent)
{
}

void TfrmPurOut::aReferExecute()
{
    ShowReferDialog(this, QString(), QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("CGTH"),
                    *MxDataSet());
}

// ---- Payment

TfrmCgfk::TfrmCgfk(QWidget *parent)
    : TfrmComDj(parent)
{
    setObjectName(QStringLiteral("frmCgfk"));
    setWindowTitle(QStringLiteral("采购付款单"));
    DataSource *header = &Data().dataSource(QStringLiteral("Cgfkzb"));
    edtGYS = boundControl<widgets::DbButtonEdit>("edtGYS", header, "aGYSMC");
    cbSFKFS = boundLookup("cbSFKFS", "Sfkfs", header, "SFKFSID");
    cbZH = boundLookup("cbZH", "Zh", header, "ZHID");
    edtYFJE = boundControl<widgets::DbEdit>("edtYFJE", header, "YFJE");
    edtFKJE = boundControl<widgets::DbEdit>("edtFKJE", header, "FKJE");
    edtZK = boundControl<widgets::DbEdit>("edtZK", header, "ZK");
    edtZKJE = boundControl<widgets::DbEdit>("edtZKJE", header, "ZKJE");
    addHeaderField(0, 0, QStringLiteral("供应商"), edtGYS);
    addHeaderField(0, 1, QStringLiteral("结算方式"), cbSFKFS);
    addHeaderField(0, 2, QStringLiteral("付款账户"), cbZH);
    addHeaderField(1, 0, QStringLiteral("结算金额"), edtYFJE);
    addHeaderField(1, 1, QStringLiteral("实付金额"), edtFKJE);
    addHeaderField(2, 0, QStringLiteral("折扣率%"), edtZK);
    addHeaderField(2, 1, QStringLiteral("折扣额"), edtZKJE);
    const QList<std::pair<widgets::DbEdit *, QString>> amounts = {
        {edtYFJE, QStringLiteral("YFJE")}, {edtFKJE, QStringLiteral("FKJE")}, {edtZK, QStringLiteral("ZK")},
        {edtZKJE, QStringLiteral("ZKJE")}};
    for (const auto &[edit, fieldName] : amounts) {
        acceptAmountKeysOnly(edit);
        on(edit, &QLineEdit::editingFinished, [this, name = fieldName] { amountLeft(name); });
    }
    on(edtGYS, &widgets::DbButtonEdit::buttonClicked, [this] { pickSupplierInto(this, edtGYS, *ZbDataSet()); });

    aZdfk = new QAction(QStringLiteral("付款"), this);
    aZdfk->setObjectName(QStringLiteral("aZdfk"));
    aZdfk->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    aZdfk->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aZdfk);
    ToolBar1->insertAction(aExit, aZdfk);
    on(aZdfk, &QAction::triggered, [this] { aZdfkExecute(); });
    aViewReceipt = new QAction(QStringLiteral("查看购进单"), this);
    aViewReceipt->setObjectName(QStringLiteral("aViewReceipt"));
    aViewReceipt->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    aViewReceipt->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aViewReceipt);
    ToolBar1->insertAction(aExit, aViewReceipt);
    on(aViewReceipt, &QAction::triggered, [this] { aViewReceiptExecute(); });
    // Lines come from 选择单据 only.
    aInsert->setVisible(false);
    aDelete->setVisible(false);
}

void TfrmCgfk::FormShow()
{
    refreshLists({"Sfkfs", "Zh"});
    setDataSources(&Data().dataSource(QStringLiteral("Cgfkzb")), &Data().dataSource(QStringLiteral("Cgfk")));
    FObjectName = QStringLiteral("mnuCgfk");
    strMxDetailTables = QStringLiteral("CGFK");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strZbMustFields = QStringLiteral("DJBH; RQ; AFKLX; AGYSBH");
    strMxMustFields = QString();
    strAutoPickFields = QStringLiteral("AGYSBH");
    strMxSeqField = QStringLiteral("HH");
    FNewIDByMax = true;
    MxColumns = {{QStringLiteral("SRCBillNo"), QStringLiteral("采购单号")},
                 {QStringLiteral("SRCRQ"), QStringLiteral("发生日期")},
                 {QStringLiteral("JE"), QStringLiteral("总金额")},
                 {QStringLiteral("YFJE"), QStringLiteral("已付金额")},
                 {QStringLiteral("aWFJE"), QStringLiteral("未付金额")},
                 {QStringLiteral("FKJE"), QStringLiteral("本次付款")}};
    ZbLabels = {{QStringLiteral("aGYSMC"), QStringLiteral("供应商")},
                {QStringLiteral("SFKFSID"), QStringLiteral("结算方式")},
                {QStringLiteral("ZHID"), QStringLiteral("付款账户")}};
    for (const char *column : {"SRCBillNo", "SRCRQ", "JE", "YFJE", "aWFJE"})
        DBGrid1->setColumnReadOnly(QLatin1String(column));
    TfrmComDj::FormShow();
    aZdfk->setEnabled(aAudit->isEnabled());
}

void TfrmCgfk::IniRecord()
{
    ClientDataSet &header = *ZbDataSet();
    const bool hasRow = !header.isEmpty() || header.isInserting();
    MxDataSet()->setCommandText(sql::purchasePaymentLines(hasRow ? header.fieldByName(QStringLiteral("ID"))->asInteger() : 0));
    TfrmComDj::IniRecord();
}

void TfrmCgfk::ZbOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    dataSet.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZK"))->setAsInteger(100);
    dataSet.fieldByName(QStringLiteral("CZY"))->setAsString(appContext().UserName);
    dataSet.fieldByName(QStringLiteral("SYJY"))->setAsBoolean(false);
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(QStringLiteral("CF"), QStringLiteral("CGFK")));
}

void TfrmCgfk::amountLeft(const QString &fieldName)
{
    ClientDataSet &header = *ZbDataSet();
    if (header.isReadOnly() || (header.isEmpty() && !header.isInserting())
        || header.fieldByName(QStringLiteral("uFlag"))->asInteger() > 0)
        return;
    // The text just typed into the field left is its value.
    for (widgets::DbEdit *edit : {edtYFJE, edtFKJE, edtZK, edtZKJE})
        if (edit->fieldLink()->dataField() == fieldName && edit->isModified())
            edit->fieldLink()->write();
    applySettlementRule(header, fieldName);
}

void TfrmCgfk::aZdfkExecute()
{
    distributeSettlement(*MxDataSet(), typedAmount(edtYFJE->text()), QStringLiteral("aWFJE"));
}

void TfrmCgfk::aSaveExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (!header.isEmpty() || header.isInserting()) {
        if (header.fieldByName(QStringLiteral("SFKFSID"))->asInteger() == 0) {
            widgets::showMessage(QStringLiteral("结算方式不能为空！"));
            return;
        }
        if (header.fieldByName(QStringLiteral("ZHID"))->asInteger() == 0) {
            widgets::showMessage(QStringLiteral("付款账户不能为空！"));
            return;
        }
        if (typedAmount(edtYFJE->text()) == 0) {
            widgets::messageBox(QStringLiteral("结算金额不能为零!"), QStringLiteral("录入错误"), widgets::MessageIcon::Warning);
            edtYFJE->setFocus();
            return;
        }
        edtGYS->setFocus();
        aZdfkExecute();
    }
    TfrmComDj::aSaveExecute();
}

void TfrmCgfk::aReferExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (header.fieldByName(QStringLiteral("aGYSMC"))->asString().isEmpty()) {
        widgets::messageBox(kNoSupplier, QStringLiteral("提醒你"), widgets::MessageIcon::Information);
        edtGYS->setFocus();
        return;
    }
    ShowSettlementDialog(this, QStringLiteral("采购付款"), u'(' + header.fieldByName(QStringLiteral("GYSID"))->asString() + u')',
                         header.fieldByName(QStringLiteral("aGYSMC"))->asString(), *MxDataSet());
}

// A line settles a receipt or a return; the number it carries tells which.
void TfrmCgfk::aViewReceiptExecute()
{
    ClientDataSet &lines = *MxDataSet();
    if (!lines.isActive() || lines.isEmpty())
        return;
    const bool isReturn = lines.fieldByName(QStringLiteral("SRCNO"))->asString().startsWith(QLatin1String("CT"), Qt::CaseInsensitive);
    OpenBillByType(isReturn ? QStringLiteral("采购退货") : QStringLiteral("采购收货"),
                   lines.fieldByName(QStringLiteral("DDID"))->value(), this);
}


} // namespace lm::client
