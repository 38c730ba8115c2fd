/*
 * Defines the purchase receipt, purchase return and purchase payment windows on top of the shared
 * goods-document and settlement forms. A single supplier partner description is built once, and
 * withSupplier writes the supplier-side parts into each goods setup before the base form is
 * constructed, which is why the edit pointers can be taken from the base in the initializer list.
 * PurchaseGoodsForm reacts to header and line field changes only while the data set is in edit.
 * Header lookup fields show their names, an invoiced form turns the invoice type text into FPLX
 * and every line's NSL, and a typed item code fills a line. The concrete windows differ in their
 * setup and in what their reference command opens.
 */
#include "client/documents/purchase/PurchaseDocuments.h"

#include "client/basedata/references/ReferDialogs.h"
#include "client/data/sql/PurchaseDocuments.h"
#include "client/documents/form/DocumentFormTools.h"
#include "client/documents/trade/TradeFormTools.h"
#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

namespace {

// A function-local static built on first use, so all forms and every partnerChosen or
// partnerIdList call share one object: TfrmVendCust, the GYSID and aGYSMC fields, and the message
// the tests see when 选择单据 or save runs without a supplier.
const TradePartner &supplier()
{
    static const TradePartner partner{QStringLiteral("TfrmVendCust"), QStringLiteral("GYSID"), QStringLiteral("aGYSMC"),
                                      QStringLiteral("请先录入供应商资料。")};
    return partner;
}

// Takes the setup by value and returns it with the supplier edit, term, account label, cash field
// and order column set; any value a caller put in these members is overwritten.
GoodsDocumentForm::Setup withSupplier(GoodsDocumentForm::Setup setup)
{
    setup.partner = supplier();
    setup.partnerEditName = "edtGYS";
    setup.partnerLabel = QStringLiteral("供 应 商");
    setup.partnerTitle = QStringLiteral("供应商");
    setup.autoPickFields = QStringLiteral("AGYSBH");
    setup.termEditName = "edtFKQX";
    setup.termField = "FKQX";
    setup.termLabel = QStringLiteral("付款期限");
    setup.accountLabel = QStringLiteral("付款账户");
    setup.cashEditName = "edtXFJE";
    setup.cashField = "XFJE";
    setup.cashLabel = QStringLiteral("现付金额");
    setup.orderColumn = true;
    return setup;
}

} // namespace

// ---- Receipt and return

PurchaseGoodsForm::PurchaseGoodsForm(const Setup &setup, QWidget *parent)
    : GoodsDocumentForm(withSupplier(setup), parent)
    , edtGYS(partnerEdit())
    , edtFKQX(termEdit())
    , edtXFJE(cashEdit())
{
}

// Does nothing for a null field or a header not in edit, so loading or browsing a document never
// rewrites it; CKID, ZHID and SFKFSID show their list names, and only an invoiced form reacts to
// aFPLX.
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
    } else if (invoiced() && isField(field, "aFPLX")) {
        // The 1-based position of the chosen text becomes FPLX: the third entry, index 2, stores
        // 3, as the tax-rate test checks. A text not in invoiceTypes() leaves FPLX and the lines
        // unchanged.
        const qsizetype index = invoiceTypes().indexOf(field->asString());
        if (index < 0)
            return;
        header.fieldByName(QStringLiteral("FPLX"))->setAsInteger(int(index) + 1);
        // Every line takes the tax rate of the new invoice type; the current line stays.
        ClientDataSet &lines = *MxDataSet();
        // With no lines there is nothing to re-rate; FPLX is already stored.
        if (!lines.isActive() || lines.isEmpty())
            return;
        const double rate = invoiceTypeTaxRate(field->asString());
        // Lines go to browse mode before the loop, which edits and posts each record in turn.
        lines.checkBrowseMode();
        // The bookmark is taken before first() moves the cursor and restored only if that record
        // still exists, so the user stays on the line they were on.
        const Bookmark current = lines.bookmark();
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.edit();
            // Each line's NSL is overwritten, hand-typed rates included; with the 17% type the
            // test's lines at 120 and 80 show cJE 140.40 and 93.60.
            lines.fieldByName(QStringLiteral("NSL"))->setAsFloat(rate);
            lines.post();
        }
        if (!current.isNull() && lines.bookmarkValid(current))
            lines.gotoBookmark(current);
    }
}

// A typed item code fills the line from the item; a code that names no item opens the picker.
void PurchaseGoodsForm::sMxDataChange(Field *field)
{
    ClientDataSet &lines = *MxDataSet();
    // Only a non-empty aBH typed while the lines are in edit is handled; other fields and clearing
    // the code change nothing.
    if (!isField(field, "aBH") || field->asString().isEmpty() || !lines.isEditing())
        return;
    // Only the JJ column is asked for, so prices.at(0) below is the item's JJ; the tests seed JJ
    // 120 and 80 and see those as line prices.
    const auto item = itemWithCode(field->asString(), {QStringLiteral("JJ")});
    // No item with that code: the grid's edit-button handler opens the picker on this field and
    // the line is left untouched.
    if (!item) {
        TfrmComDj::DBGrid1EditButtonClick(field);
        return;
    }
    lines.fieldByName(QStringLiteral("HPID"))->setValue(item->id);
    lines.fieldByName(QStringLiteral("aPM"))->setValue(item->name);
    lines.fieldByName(QStringLiteral("aDW"))->setValue(item->unit);
    lines.fieldByName(QStringLiteral("aGG"))->setValue(item->model);
    // A receipt takes the item's purchase price; a return keeps a price typed before the code.
    Field *linePrice = lines.fieldByName(QStringLiteral("DJ"));
    // Of the two forms here only the receipt is invoiced, so a receipt always takes JJ; a return
    // takes it only while DJ is 0, e.g. a DJ of 95 typed before the code stays 95.
    if (invoiced() || linePrice->asFloat() == 0)
        linePrice->setValue(item->prices.at(0));
}

// Receipt: invoiced, so invoice-type re-rating and the always-overwrite price apply; its
// mustFields add ACGLX and AFPLX where the return has ATHLX.
TfrmPurIn::TfrmPurIn(QWidget *parent)
    : PurchaseGoodsForm({.caption = QStringLiteral("采购入库单"),
                         .objectName = QStringLiteral("frmPurIn"),
                         .headerDataSet = QStringLiteral("Cgshzb"),
                         .lineDataSet = QStringLiteral("Cgsh"),
                         .rightsObject = QStringLiteral("mnuCgsh"),
                         .lineTable = QStringLiteral("CGSH"),
                         .prefix = QStringLiteral("CS"),
                         .mustFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY"),
                         .lines = &sql::purchaseReceiptLines,
                         .invoiced = true,
                         .warehouseLabel = QStringLiteral("进货仓"),
                         .amountTitle = QStringLiteral("价税合计")},
                        parent)
{
}

// Stops when partnerChosen reports no supplier, and the test then sees the supplier's message;
// otherwise the order dialog is opened for the supplier's ids with its name as partner text, and
// picked order lines go into the line data set.
void TfrmPurIn::aReferExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (!partnerChosen(supplier(), header, edtGYS))
        return;
    ShowOrderReferDialog(this, QStringLiteral("引用采购订单"), *MxDataSet(), partnerIdList(supplier(), header),
                         header.fieldByName(QStringLiteral("aGYSMC"))->asString());
}

// Return: not invoiced, so there is no invoice-type handling and a price typed before the item
// code is kept.
TfrmPurOut::TfrmPurOut(QWidget *parent)
    : PurchaseGoodsForm({.caption = QStringLiteral("采购退货单"),
                         .objectName = QStringLiteral("frmPurOut"),
                         .headerDataSet = QStringLiteral("Cgthzb"),
                         .lineDataSet = QStringLiteral("Cgth"),
                         .rightsObject = QStringLiteral("mnuCgth"),
                         .lineTable = QStringLiteral("CGTH"),
                         .prefix = QStringLiteral("CT"),
                         .mustFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ATHLX;YWY"),
                         .lines = &sql::purchaseReturnLines,
                         .invoiced = false,
                         .warehouseLabel = QStringLiteral("退货仓"),
                         .amountTitle = QStringLiteral("金额")},
                        parent)
{
}

// Needs no supplier check: receipts in CGSHZB are listed by their CGSH lines against what CGTH
// already references, so the return test finds only the unreturned part of a receipt offered.
void TfrmPurOut::aReferExecute()
{
    ShowReferDialog(this, QString(), QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("CGTH"),
                    *MxDataSet());
}

// ---- Payment

TfrmCgfk::TfrmCgfk(QWidget *parent)
    : SettlementForm({.caption = QStringLiteral("采购付款单"),
                      .objectName = QStringLiteral("frmCgfk"),
                      .headerDataSet = QStringLiteral("Cgfkzb"),
                      .lineDataSet = QStringLiteral("Cgfk"),
                      .rightsObject = QStringLiteral("mnuCgfk"),
                      .lineTable = QStringLiteral("CGFK"),
                      .prefix = QStringLiteral("CF"),
                      .mustFields = QStringLiteral("DJBH; RQ; AFKLX; AGYSBH"),
                      .autoPickFields = QStringLiteral("AGYSBH"),
                      .partner = supplier(),
                      .partnerEditName = "edtGYS",
                      .partnerLabel = QStringLiteral("供应商"),
                      .partnerTitle = QStringLiteral("供应商"),
                      .paidLabel = QStringLiteral("实付金额"),
                      .accountMissing = QStringLiteral("付款账户不能为空！"),
                      .referMode = QStringLiteral("采购付款"),
                      .columns = {{QStringLiteral("SRCBillNo"), QStringLiteral("采购单号")},
                                  {QStringLiteral("SRCRQ"), QStringLiteral("发生日期")},
                                  {QStringLiteral("JE"), QStringLiteral("总金额")},
                                  {QStringLiteral("YFJE"), QStringLiteral("已付金额")},
                                  {QStringLiteral("aWFJE"), QStringLiteral("未付金额")},
                                  {QStringLiteral("FKJE"), QStringLiteral("本次付款")}},
                      .readOnlyColumns = {QStringLiteral("SRCBillNo"), QStringLiteral("SRCRQ"), QStringLiteral("JE"),
                                          QStringLiteral("YFJE"), QStringLiteral("aWFJE")},
                      .openField = QStringLiteral("aWFJE"),
                      .settleName = "aZdfk",
                      .settleText = QStringLiteral("付款"),
                      .viewName = "aViewReceipt",
                      .viewText = QStringLiteral("查看购进单"),
                      .returnPrefix = QStringLiteral("CT"),
                      .returnKind = QStringLiteral("采购退货"),
                      .documentKind = QStringLiteral("采购收货"),
                      .lines = &sql::purchasePaymentLines},
                     parent)
    , edtGYS(partnerEdit())
    , aViewReceipt(viewCommand())
{
}

// The base FormShow runs before aAudit is read, so aZdfk copies the audit command's enabled state
// as the base leaves it.
void TfrmCgfk::FormShow()
{
    SettlementForm::FormShow();
    aZdfk->setEnabled(aAudit->isEnabled());
}

} // namespace lm::client
