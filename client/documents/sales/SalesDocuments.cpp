#include "client/documents/sales/SalesDocuments.h"

#include "client/basedata/references/ReferDialogs.h"
#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Documents.h"
#include "client/data/sql/SalesDocuments.h"
#include "client/documents/form/DocumentFormTools.h"
#include "client/documents/sales/TfrmKhXx.h"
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

const QString kNoCustomer = QStringLiteral("请先录入客户资料。");

bool hasRow(const ClientDataSet &header)
{
    return !header.isEmpty() || header.isInserting();
}

// A command on the form's toolbar (before 退出) with its shortcut.
QAction *formCommand(TfrmComDj *form, const char *name, const QString &text, const QKeySequence &key)
{
    auto *action = new QAction(text, form);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(action);
    form->ToolBar1->insertAction(form->aExit, action);
    return action;
}

// 客户资料(&K): the header customer's details.
QAction *customerInformationCommand(TfrmComDj *form)
{
    QAction *action = formCommand(form, "aKhxx", QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K));
    QObject::connect(action, &QAction::triggered, form, [form] {
        ClientDataSet *header = form->ZbDataSet();
        if (header && header->isActive() && hasRow(*header))
            showCustomerInformation(form, header->fieldByName(QStringLiteral("KHID"))->asInteger());
    });
    return action;
}

// The customer picked into a header: KHID and the name aKHMC.
void pickCustomerInto(QWidget *form, const widgets::DbButtonEdit *edit, ClientDataSet &header)
{
    if (!edit->fieldLink()->canModify())
        return;
    const auto picked = pickFromCatalogue(form, QStringLiteral("TfrmCust"));
    if (!picked)
        return;
    ensureEditing(header);
    header.fieldByName(QStringLiteral("KHID"))->setAsString(picked->first);
    header.fieldByName(QStringLiteral("aKHMC"))->setAsString(picked->second);
}

// Without a customer 选择单据 says so and goes to the customer field; true when there is one.
bool customerChosen(ClientDataSet &header, widgets::DbButtonEdit *edit)
{
    if (!header.fieldByName(QStringLiteral("aKHMC"))->asString().isEmpty())
        return true;
    widgets::messageBox(kNoCustomer, QStringLiteral("提醒你"), widgets::MessageIcon::Information);
    edit->setFocus();
    return false;
}

QString customerIdList(ClientDataSet &header)
{
    return u'(' + header.fieldByName(QStringLiteral("KHID"))->asString() + u')';
}

} // namespace

// ---- Issue and return

SalesGoodsForm::SalesGoodsForm(const Setup &setup, QWidget *parent)
    : TfrmComDj(parent)
    , m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    DataSource *header = &Data().dataSource(setup.headerDataSet);
    edtKH = boundControl<widgets::DbButtonEdit>("edtKH", header, "aKHMC");
    edtYWY = boundControl<widgets::DbButtonEdit>("edtYWY", header, "YWY");
    cbCK = boundLookup("cbCK", "Ck", header, "CKID", widgets::DataControlKind::GridLookup);
    edtPH = boundControl<widgets::DbEdit>("edtPH", header, "PH");
    edtBZ = boundControl<widgets::DbEdit>("edtBZ", header, "BZ");
    cbSFKFS = boundLookup("cbSFKFS", "Sfkfs", header, "SFKFSID");
    cbZH = boundLookup("cbZH", "Zh", header, "ZHID");
    edtXSJE = boundControl<widgets::DbEdit>("edtXSJE", header, "XSJE");
    cbFPLX = nullptr;
    edtSKQX = nullptr;
    addHeaderField(0, 0, QStringLiteral("客    户"), edtKH);
    addHeaderField(0, 1, QStringLiteral("业务员"), edtYWY);
    addHeaderField(0, 2, QStringLiteral("进货仓"), cbCK);
    if (setup.issue) {
        cbFPLX = boundControl<widgets::DbComboBox>("cbFPLX", header, "aFPLX");
        cbFPLX->addItems(invoiceTypes());
        edtSKQX = boundControl<widgets::DbEdit>("edtSKQX", header, "SKQX");
        addHeaderField(1, 0, QStringLiteral("发票类型"), cbFPLX);
        addHeaderField(1, 1, QStringLiteral("发票号码"), edtPH);
        addHeaderField(1, 2, QStringLiteral("收款期限"), edtSKQX);
    } else {
        addHeaderField(1, 0, QStringLiteral("发票号码"), edtPH);
    }
    addHeaderField(2, 0, QStringLiteral("结算方式"), cbSFKFS);
    addHeaderField(2, 1, QStringLiteral("收款账户"), cbZH);
    addHeaderField(2, 2, QStringLiteral("现收金额"), edtXSJE);
    addHeaderField(3, 0, QStringLiteral("摘    要"), edtBZ, 3);
    acceptAmountKeysOnly(edtXSJE);
    on(edtXSJE, &QLineEdit::textEdited, [this](const QString &text) { enableSettlement(text); });
    on(edtKH, &widgets::DbButtonEdit::buttonClicked, [this] { pickCustomer(); });
    on(edtYWY, &widgets::DbButtonEdit::buttonClicked, [this] { pickClerk(); });
    aKhxx = customerInformationCommand(this);
}

void SalesGoodsForm::FormShow()
{
    refreshLists({"Ck", "Sfkfs", "Zh"});
    setDataSources(&Data().dataSource(m_setup.headerDataSet), &Data().dataSource(m_setup.lineDataSet));
    FObjectName = m_setup.rightsObject;
    strMxDetailTables = m_setup.lineTable;
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbMustFields = m_setup.mustFields;
    strMxMustFields = QStringLiteral("ABH");
    strAutoPickFields = QStringLiteral("AKHBH");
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
                 {QStringLiteral("cJE"), QStringLiteral("价税合计")}};
    if (m_setup.issue)
        MxColumns.append({QStringLiteral("SRCNO"), QStringLiteral("订单号"), false});
    ZbLabels = {{QStringLiteral("aKHMC"), QStringLiteral("客户")},
                {QStringLiteral("YWY"), QStringLiteral("业务员")},
                {QStringLiteral("CKID"), QStringLiteral("进货仓")},
                {QStringLiteral("aFPLX"), QStringLiteral("发票类型")},
                {QStringLiteral("SFKFSID"), QStringLiteral("结算方式")},
                {QStringLiteral("ZHID"), QStringLiteral("收款账户")},
                {QStringLiteral("XSJE"), QStringLiteral("现收金额")}};
    DBGrid1->setColumnReadOnly(QStringLiteral("cJE"));
    TfrmComDj::FormShow();
}

void SalesGoodsForm::IniRecord()
{
    ClientDataSet &header = *ZbDataSet();
    const bool row = hasRow(header);
    MxDataSet()->setCommandText((*m_setup.lines)(row ? header.fieldByName(QStringLiteral("ID"))->asInteger() : 0));
    TfrmComDj::IniRecord();
    enableSettlement(row ? header.fieldByName(QStringLiteral("XSJE"))->asString() : QString());
}

void SalesGoodsForm::enableSettlement(const QString &cashText)
{
    const bool cash = typedAmount(cashText) != 0;
    cbSFKFS->setEnabled(cash);
    cbZH->setEnabled(cash);
}

void SalesGoodsForm::ZbOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    dataSet.fieldByName(QStringLiteral("CKID"))->setAsInteger(DefaultWarehouse());
    dataSet.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
    if (m_setup.issue) {
        dataSet.fieldByName(QStringLiteral("aFPLX"))->setAsString(invoiceTypes().first());
        dataSet.fieldByName(QStringLiteral("FPLX"))->setAsInteger(1);
    }
    dataSet.fieldByName(QStringLiteral("YWY"))->setAsString(QString());
    dataSet.fieldByName(QStringLiteral("CZY"))->setAsString(appContext().UserName);
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(m_setup.prefix, m_setup.lineTable));
}

// The issue keeps its display columns in step with the keys; a new invoice type sets FPLX and
// the tax rate of lines entered from now on (existing lines keep theirs).
void SalesGoodsForm::sZbDataChange(Field *field)
{
    ClientDataSet &header = *ZbDataSet();
    if (!m_setup.issue || !field || !header.isEditing())
        return;
    if (isField(field, "CKID")) {
        showListName(header, "aCKMC", "Ck", field);
    } else if (isField(field, "ZHID")) {
        showListName(header, "aZHMC", "Zh", field);
    } else if (isField(field, "aFPLX")) {
        const qsizetype index = invoiceTypes().indexOf(field->asString());
        if (index >= 0)
            header.fieldByName(QStringLiteral("FPLX"))->setAsInteger(int(index) + 1);
    }
}

void SalesGoodsForm::MxOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::MxOnNewRecord(dataSet);
    if (m_setup.issue)
        dataSet.fieldByName(QStringLiteral("NSL"))->setAsFloat(
            invoiceTypeTaxRate(ZbDataSet()->fieldByName(QStringLiteral("aFPLX"))->asString()));
}

// A typed item code fills the line from the item. A code that names no item opens the picker
// on an issue and is left as typed on a return.
void SalesGoodsForm::sMxDataChange(Field *field)
{
    ClientDataSet &lines = *MxDataSet();
    if (!isField(field, "aBH") || field->asString().isEmpty() || !lines.isEditing())
        return;
    QVariant id, name, unit, model, cost, price;
    {
        PooledDataSet item(Data());
        item->setCommandText(sql::itemByCode(field->asString()));
        item->open();
        if (item->isEmpty()) {
            if (m_setup.issue)
                TfrmComDj::DBGrid1EditButtonClick(field);
            return;
        }
        id = item->fieldByName(QStringLiteral("ID"))->value();
        name = item->fieldByName(QStringLiteral("PM"))->value();
        unit = item->fieldByName(QStringLiteral("DW"))->value();
        model = item->fieldByName(QStringLiteral("GG"))->value();
        cost = item->fieldByName(QStringLiteral("JQJ"))->value();
        price = item->fieldByName(QStringLiteral("JJJ"))->value();
    }
    lines.fieldByName(QStringLiteral("HPID"))->setValue(id);
    lines.fieldByName(QStringLiteral("aPM"))->setValue(name);
    lines.fieldByName(QStringLiteral("aGG"))->setValue(model);
    lines.fieldByName(QStringLiteral("aDW"))->setValue(unit);
    lines.fieldByName(QStringLiteral("CBDJ"))->setAsFloat(cost.toDouble());
    lines.fieldByName(QStringLiteral("DJ"))->setAsFloat(price.toDouble());
}

// Without a cash part the method and account are cleared; with one both are required.
void SalesGoodsForm::aSaveExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (header.isActive() && hasRow(header)) {
        if (typedAmount(edtXSJE->text()) == 0) {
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
            widgets::showMessage(QStringLiteral("收款账户不能为空！"));
            return;
        }
    }
    TfrmComDj::aSaveExecute();
}

void SalesGoodsForm::pickCustomer()
{
    pickCustomerInto(this, edtKH, *ZbDataSet());
}

void SalesGoodsForm::pickClerk()
{
    if (!edtYWY->fieldLink()->canModify())
        return;
    const auto picked = pickFromCatalogue(this, QStringLiteral("TfrmEemployee"));
    if (!picked)
        return;
    ensureEditing(*ZbDataSet());
    ZbDataSet()->fieldByName(QStringLiteral("YWY"))->setAsString(picked->first);
}

TfrmSalOunt::TfrmSalOunt(QWidget *parent)
    : SalesGoodsForm({.caption = QStringLiteral("销售出库单"),
                      .objectName = QStringLiteral("frmSalOunt"),
                      .headerDataSet = QStringLiteral("Xskdzb"),
                      .lineDataSet = QStringLiteral("Xskd"),
                      .rightsObject = QStringLiteral("mnuXskd"),
                      .lineTable = QStringLiteral("XSKD"),
                      .prefix = QStringLiteral("XS"),
                      .mustFields = QStringLiteral("DJBH;RQ;AKHMC;CKID;AXSLX;AFPLX;YWY"),
                      .lines = &sql::salesIssueLines,
                      .issue = true},
                     parent)
{
}

void TfrmSalOunt::aReferExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (!customerChosen(header, edtKH))
        return;
    ShowOrderReferDialog(this, QStringLiteral("引用销售订单"), *MxDataSet(), customerIdList(header),
                         header.fieldByName(QStringLiteral("aKHMC"))->asString());
}

TfrmSalIn::TfrmSalIn(QWidget *parent)
    : SalesGoodsForm({.caption = QStringLiteral("销售退货单"),
                      .objectName = QStringLiteral("frmSalIn"),
                      .headerDataSet = QStringLiteral("Xsthzb"),
                      .lineDataSet = QStringLiteral("Xsth"),
                      .rightsObject = QStringLiteral("mnuXsth"),
                      .lineTable = QStringLiteral("XSTH"),
                      .prefix = QStringLiteral("XT"),
                      .mustFields = QStringLiteral("DJBH;RQ;AKHMC;CKID;ATHLX;YWY"),
                      .lines = &sql::salesReturnLines,
                      .issue = false},
                     parent)
{
}

void TfrmSalIn::aReferExecute()
{
    ShowReferDialog(this, QString(), QStringLiteral("XSKDZB"), QStringLiteral("XSKD"), QStringLiteral("XSTH"),
                    *MxDataSet());
}

// ---- Receipt

TfrmXssk::TfrmXssk(QWidget *parent)
    : TfrmComDj(parent)
{
    setObjectName(QStringLiteral("frmXssk"));
    setWindowTitle(QStringLiteral("销售收款单"));
    DataSource *header = &Data().dataSource(QStringLiteral("Xsskzb"));
    edtKH = boundControl<widgets::DbButtonEdit>("edtKH", header, "aKHMC");
    cbSFKFS = boundLookup("cbSFKFS", "Sfkfs", header, "SFKFSID");
    cbZH = boundLookup("cbZH", "Zh", header, "ZHID");
    edtYFJE = boundControl<widgets::DbEdit>("edtYFJE", header, "YFJE");
    edtFKJE = boundControl<widgets::DbEdit>("edtFKJE", header, "FKJE");
    edtZK = boundControl<widgets::DbEdit>("edtZK", header, "ZK");
    edtZKJE = boundControl<widgets::DbEdit>("edtZKJE", header, "ZKJE");
    addHeaderField(0, 0, QStringLiteral("客    户"), edtKH);
    addHeaderField(0, 1, QStringLiteral("结算方式"), cbSFKFS);
    addHeaderField(0, 2, QStringLiteral("付款账户"), cbZH);
    addHeaderField(1, 0, QStringLiteral("结算金额"), edtYFJE);
    addHeaderField(1, 1, QStringLiteral("实收金额"), edtFKJE);
    addHeaderField(2, 0, QStringLiteral("折扣率%"), edtZK);
    addHeaderField(2, 1, QStringLiteral("折扣额"), edtZKJE);
    const QList<std::pair<widgets::DbEdit *, QString>> amounts = {
        {edtYFJE, QStringLiteral("YFJE")}, {edtFKJE, QStringLiteral("FKJE")}, {edtZK, QStringLiteral("ZK")},
        {edtZKJE, QStringLiteral("ZKJE")}};
    for (const auto &[edit, fieldName] : amounts) {
        acceptAmountKeysOnly(edit);
        on(edit, &QLineEdit::editingFinished, [this, name = fieldName] { amountLeft(name); });
    }
    on(edtKH, &widgets::DbButtonEdit::buttonClicked, [this] { pickCustomerInto(this, edtKH, *ZbDataSet()); });

    aZdfk = formCommand(this, "aZdfk", QStringLiteral("收款"), QKeySequence(Qt::CTRL | Qt::Key_L));
    on(aZdfk, &QAction::triggered, [this] { aZdfkExecute(); });
    aViewIssue = formCommand(this, "aViewIssue", QStringLiteral("查看销售单(&H)"), QKeySequence(Qt::CTRL | Qt::Key_H));
    on(aViewIssue, &QAction::triggered, [this] { aViewIssueExecute(); });
    aKhxx = customerInformationCommand(this);
    // Lines come from 选择单据 only.
    aInsert->setVisible(false);
    aDelete->setVisible(false);
}

void TfrmXssk::FormShow()
{
    refreshLists({"Sfkfs", "Zh"});
    setDataSources(&Data().dataSource(QStringLiteral("Xsskzb")), &Data().dataSource(QStringLiteral("Xssk")));
    FObjectName = QStringLiteral("mnuXssk");
    strMxDetailTables = QStringLiteral("XSSK");
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strZbMustFields = QStringLiteral("DJBH; RQ;AFKLX;AKHMC;SFKFSID;ZHID");
    strMxMustFields = QString();
    strAutoPickFields = QStringLiteral("AKHBH");
    strMxSeqField = QStringLiteral("HH");
    FNewIDByMax = true;
    MxColumns = {{QStringLiteral("SRCBillNo"), QStringLiteral("销售单号")},
                 {QStringLiteral("SRCRQ"), QStringLiteral("发生日期")},
                 {QStringLiteral("JE"), QStringLiteral("总金额")},
                 {QStringLiteral("YSJE"), QStringLiteral("已收金额")},
                 {QStringLiteral("aWSJE"), QStringLiteral("未收金额")},
                 {QStringLiteral("FKJE"), QStringLiteral("本次收款")}};
    ZbLabels = {{QStringLiteral("aKHMC"), QStringLiteral("客户")},
                {QStringLiteral("SFKFSID"), QStringLiteral("结算方式")},
                {QStringLiteral("ZHID"), QStringLiteral("付款账户")}};
    for (const char *column : {"SRCRQ", "YSJE", "aWSJE"})
        DBGrid1->setColumnReadOnly(QLatin1String(column));
    TfrmComDj::FormShow();
    aZdfk->setEnabled(FEditMode != QLatin1String("V"));
}

void TfrmXssk::IniRecord()
{
    ClientDataSet &header = *ZbDataSet();
    MxDataSet()->setCommandText(
        sql::salesReceiptLines(hasRow(header) ? header.fieldByName(QStringLiteral("ID"))->asInteger() : 0));
    TfrmComDj::IniRecord();
}

void TfrmXssk::ZbOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    dataSet.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZK"))->setAsInteger(100);
    dataSet.fieldByName(QStringLiteral("CZY"))->setAsString(appContext().UserName);
    dataSet.fieldByName(QStringLiteral("SYJY"))->setAsBoolean(false);
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(QStringLiteral("XS"), QStringLiteral("XSSK")));
}

void TfrmXssk::amountLeft(const QString &fieldName)
{
    ClientDataSet &header = *ZbDataSet();
    if (header.isReadOnly() || !hasRow(header) || header.fieldByName(QStringLiteral("uFlag"))->asInteger() > 0)
        return;
    // The text just typed into the field left is its value.
    for (widgets::DbEdit *edit : {edtYFJE, edtFKJE, edtZK, edtZKJE})
        if (edit->fieldLink()->dataField() == fieldName && edit->isModified())
            edit->fieldLink()->write();
    applySettlementRule(header, fieldName);
}

void TfrmXssk::aZdfkExecute()
{
    distributeSettlement(*MxDataSet(), typedAmount(edtYFJE->text()), QStringLiteral("aWSJE"));
}

void TfrmXssk::aSaveExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (header.isActive() && hasRow(header)) {
        if (header.fieldByName(QStringLiteral("SFKFSID"))->asInteger() == 0) {
            widgets::showMessage(QStringLiteral("结算方式不能为空！"));
            return;
        }
        if (header.fieldByName(QStringLiteral("ZHID"))->asInteger() == 0) {
            widgets::showMessage(QStringLiteral("收款款账户不能为空！"));
            return;
        }
        if (typedAmount(edtYFJE->text()) == 0) {
            widgets::messageBox(QStringLiteral("结算金额不能为零!"), QStringLiteral("录入错误"), widgets::MessageIcon::Warning);
            edtYFJE->setFocus();
            return;
        }
        edtKH->setFocus();
        aZdfkExecute();
    }
    TfrmComDj::aSaveExecute();
}

void TfrmXssk::aReferExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (!customerChosen(header, edtKH))
        return;
    ShowSettlementDialog(this, QStringLiteral("销售收款"), customerIdList(header),
                         header.fieldByName(QStringLiteral("aKHMC"))->asString(), *MxDataSet());
}

// A line settles an issue or a return; the number it carries tells which.
void TfrmXssk::aViewIssueExecute()
{
    ClientDataSet &lines = *MxDataSet();
    if (!lines.isActive() || lines.isEmpty())
        return;
    const bool isReturn = lines.fieldByName(QStringLiteral("SRCNO"))->asString().startsWith(QLatin1String("XT"), Qt::CaseInsensitive);
    OpenBillByType(isReturn ? QStringLiteral("销售退货") : QStringLiteral("销售出库"),
                   lines.fieldByName(QStringLiteral("DDID"))->value(), this);
}

} // namespace lm::client
