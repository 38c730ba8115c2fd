/*
 * Builds the sales issue, sales return and sales receipt windows by filling setup records for the
 * shared trade forms. The two goods forms get their customer fields through withCustomer before
 * the GoodsDocumentForm base is built, and then bind the widgets that the base created. The
 * receipt passes the same customer partner straight to SettlementForm. Both goods forms share the
 * header and line change handlers, and the invoiced flag splits their behaviour. All three forms
 * share one customer partner and one customer-details command.
 */
#include "client/documents/sales/SalesDocuments.h"

#include "client/basedata/references/ReferDialogs.h"
#include "client/data/sql/SalesDocuments.h"
#include "client/documents/form/DocumentFormTools.h"
#include "client/documents/sales/TfrmKhXx.h"
#include "client/documents/trade/TradeFormTools.h"
#include "platform/dataset/ClientDataSet.h"

#include <QAction>

namespace lm::client {

namespace {

// Built once on first use and then shared by every form here: form TfrmCust, ID field KHID and
// name field aKHMC. The last string is the prompt the tests see when 选择单据 runs before a customer
// is chosen.
const TradePartner &customer()
{
    static const TradePartner partner{QStringLiteral("TfrmCust"), QStringLiteral("KHID"), QStringLiteral("aKHMC"),
                                      QStringLiteral("请先录入客户资料。")};
    return partner;
}

// Takes the setup by value and returns the filled copy, so it can run in the base-class
// initializer before GoodsDocumentForm builds its widgets from the setup. orderColumn follows
// invoiced: it is on for the issue and off for the return.
GoodsDocumentForm::Setup withCustomer(GoodsDocumentForm::Setup setup)
{
    setup.partner = customer();
    setup.partnerEditName = "edtKH";
    setup.partnerLabel = QStringLiteral("客    户");
    setup.partnerTitle = QStringLiteral("客户");
    setup.autoPickFields = QStringLiteral("AKHBH");
    setup.warehouseLabel = QStringLiteral("进货仓");
    setup.termEditName = "edtSKQX";
    setup.termField = "SKQX";
    setup.termLabel = QStringLiteral("收款期限");
    setup.accountLabel = QStringLiteral("收款账户");
    setup.cashEditName = "edtXSJE";
    setup.cashField = "XSJE";
    setup.cashLabel = QStringLiteral("现收金额");
    setup.amountTitle = QStringLiteral("价税合计");
    setup.orderColumn = setup.invoiced;
    return setup;
}

// 客户资料(&K): the header customer's details.
QAction *customerInformationCommand(TfrmComDj *form)
{
    // Passing form as the context object ends the connection when the form is destroyed, so the
    // captured pointer is not used after that.
    QAction *action = formCommand(form, "aKhxx", QStringLiteral("客户资料(&K)"), QKeySequence(Qt::CTRL | Qt::Key_K));
    QObject::connect(action, &QAction::triggered, form, [form] {
        ClientDataSet *header = form->ZbDataSet();
        // Nothing opens unless there is an active header with a row. An ID with no customer row
        // shows empty fields in the dialog.
        if (header && header->isActive() && headerHasRow(*header))
            showCustomerInformation(form, header->fieldByName(QStringLiteral("KHID"))->asInteger());
    });
    return action;
}

} // namespace

// ---- Issue and return

SalesGoodsForm::SalesGoodsForm(const Setup &setup, QWidget *parent)
    : GoodsDocumentForm(withCustomer(setup), parent)
    , edtKH(partnerEdit())
    , edtSKQX(termEdit())
    , edtXSJE(cashEdit())
    , aKhxx(customerInformationCommand(this))
{
}

// The issue keeps its display columns in step with the keys; a new invoice type sets FPLX and
// the tax rate of lines entered from now on (existing lines keep theirs).
void SalesGoodsForm::sZbDataChange(Field *field)
{
    ClientDataSet &header = *ZbDataSet();
    // Only the issue reacts, and only to a real field while the header is being edited. Changes
    // made outside edit state are ignored.
    if (!invoiced() || !field || !header.isEditing())
        return;
    // A changed CKID or ZHID refreshes its display column, aCKMC or aZHMC, through showListName.
    if (isField(field, "CKID")) {
        showListName(header, "aCKMC", "Ck", field);
    } else if (isField(field, "ZHID")) {
        showListName(header, "aZHMC", "Zh", field);
    } else if (isField(field, "aFPLX")) {
        // FPLX stores the type's position in invoiceTypes() counted from 1, so the third entry
        // (index 2) becomes 3. Text that is not in the list gives -1 and leaves FPLX as it was.
        const qsizetype index = invoiceTypes().indexOf(field->asString());
        if (index >= 0)
            header.fieldByName(QStringLiteral("FPLX"))->setAsInteger(int(index) + 1);
    }
}

// A typed item code fills the line from the item. A code that names no item opens the picker
// on an issue and is left as typed on a return.
void SalesGoodsForm::sMxDataChange(Field *field)
{
    ClientDataSet &lines = *MxDataSet();
    // Only a non-empty code typed while the lines are being edited is handled. Clearing the code
    // leaves the rest of the line untouched.
    if (!isField(field, "aBH") || field->asString().isEmpty() || !lines.isEditing())
        return;
    const auto item = itemWithCode(field->asString(), {QStringLiteral("JQJ"), QStringLiteral("JJJ")});
    if (!item) {
        // On an issue, the unknown code goes to the base grid button handler, which the tests see
        // opening the item picker. The qualified call runs TfrmComDj's version itself.
        if (invoiced())
            TfrmComDj::DBGrid1EditButtonClick(field);
        return;
    }
    lines.fieldByName(QStringLiteral("HPID"))->setValue(item->id);
    lines.fieldByName(QStringLiteral("aPM"))->setValue(item->name);
    lines.fieldByName(QStringLiteral("aGG"))->setValue(item->model);
    lines.fieldByName(QStringLiteral("aDW"))->setValue(item->unit);
    // The prices come back in the order they were asked for, so JQJ goes to CBDJ and JJJ goes to
    // DJ. For example, P01 with JQJ 9 and JJJ 12 gives CBDJ 9 and DJ 12.
    lines.fieldByName(QStringLiteral("CBDJ"))->setAsFloat(item->prices.at(0).toDouble());
    lines.fieldByName(QStringLiteral("DJ"))->setAsFloat(item->prices.at(1).toDouble());
}

// The issue is numbered with XS and invoiced, which turns on the invoice-type handling and the
// picker for unknown codes.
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
                      .invoiced = true},
                     parent)
{
}

void TfrmSalOunt::aReferExecute()
{
    ClientDataSet &header = *ZbDataSet();
    // Without a chosen customer this returns before any dialog opens.
    if (!partnerChosen(customer(), header, edtKH))
        return;
    // The order dialog gets the customer's IDs from partnerIdList and the customer's name from
    // aKHMC, and it writes into the issue's line dataset.
    ShowOrderReferDialog(this, QStringLiteral("引用销售订单"), *MxDataSet(), partnerIdList(customer(), header),
                         header.fieldByName(QStringLiteral("aKHMC"))->asString());
}

// The return is numbered with XT and is not invoiced, so unknown item codes stay as typed.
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
                      .invoiced = false},
                     parent)
{
}

void TfrmSalIn::aReferExecute()
{
    // No customer check runs first. The dialog is given the issue tables XSKDZB and XSKD and the
    // return line table XSTH.
    ShowReferDialog(this, QString(), QStringLiteral("XSKDZB"), QStringLiteral("XSKD"), QStringLiteral("XSTH"),
                    *MxDataSet());
}

// ---- Receipt

TfrmXssk::TfrmXssk(QWidget *parent)
    : SettlementForm({.caption = QStringLiteral("销售收款单"),
                      .objectName = QStringLiteral("frmXssk"),
                      .headerDataSet = QStringLiteral("Xsskzb"),
                      .lineDataSet = QStringLiteral("Xssk"),
                      .rightsObject = QStringLiteral("mnuXssk"),
                      .lineTable = QStringLiteral("XSSK"),
                      .prefix = QStringLiteral("XS"),
                      .mustFields = QStringLiteral("DJBH; RQ;AFKLX;AKHMC;SFKFSID;ZHID"),
                      .autoPickFields = QStringLiteral("AKHBH"),
                      .partner = customer(),
                      .partnerEditName = "edtKH",
                      .partnerLabel = QStringLiteral("客    户"),
                      .partnerTitle = QStringLiteral("客户"),
                      .paidLabel = QStringLiteral("实收金额"),
                      .accountMissing = QStringLiteral("收款款账户不能为空！"),
                      .referMode = QStringLiteral("销售收款"),
                      .columns = {{QStringLiteral("SRCBillNo"), QStringLiteral("销售单号")},
                                  {QStringLiteral("SRCRQ"), QStringLiteral("发生日期")},
                                  {QStringLiteral("JE"), QStringLiteral("总金额")},
                                  {QStringLiteral("YSJE"), QStringLiteral("已收金额")},
                                  {QStringLiteral("aWSJE"), QStringLiteral("未收金额")},
                                  {QStringLiteral("FKJE"), QStringLiteral("本次收款")}},
                      .readOnlyColumns = {QStringLiteral("SRCRQ"), QStringLiteral("YSJE"), QStringLiteral("aWSJE")},
                      .openField = QStringLiteral("aWSJE"),
                      .settleName = "aZdfk",
                      .settleText = QStringLiteral("收款"),
                      .viewName = "aViewIssue",
                      .viewText = QStringLiteral("查看销售单(&H)"),
                      .returnPrefix = QStringLiteral("XT"),
                      .returnKind = QStringLiteral("销售退货"),
                      .documentKind = QStringLiteral("销售出库"),
                      .lines = &sql::salesReceiptLines},
                     parent)
    , edtKH(partnerEdit())
    , aViewIssue(viewCommand())
    , aKhxx(customerInformationCommand(this))
{
}

void TfrmXssk::FormShow()
{
    SettlementForm::FormShow();
    // This runs after the base FormShow, so its state for 收款 is the last one set. In view mode V
    // the command stays off.
    aZdfk->setEnabled(FEditMode != QLatin1String("V"));
}

} // namespace lm::client
