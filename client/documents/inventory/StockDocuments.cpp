/*
 * Builds the inventory document windows on TfrmComDj from a Setup record per kind.
 * StockDocumentForm keeps that Setup, hands its table names, required fields, header-to-line
 * mappings, grid columns and labels to the base in FormShow just before the base FormShow runs,
 * and sets the lines query for the current header in IniRecord. It fills a new header's date,
 * warehouse, operator, fixed values and next number. Its change hooks copy warehouse names, fill a
 * line from a typed item code and, where runningTotal is set, keep the header JE in step with the
 * lines. The six window classes pass their Setup and lay out header widgets, and some add their
 * own checks or save statements.
 */
#include "client/documents/inventory/StockDocuments.h"

#include "client/basedata/references/ReferDialogs.h"
#include "client/data/TData.h"
#include "client/data/sql/InventoryDocuments.h"
#include "client/documents/form/DocumentFormTools.h"
#include "platform/core/Errors.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>

namespace lm::client {

namespace {

// The grid columns of the goods lines: 序号 and 货品编号 first, then the item's name, model and
// unit, the kind's own quantity columns, the price and the amount.
QList<TfrmComDj::MxColumn> goodsColumns(bool unit, const QList<TfrmComDj::MxColumn> &quantities,
                                        const QList<TfrmComDj::MxColumn> &hidden = {})
{
    // Example: goodsColumns(true, {kQuantity}) gives HH, aBH, aPM, aGG, aDW, SL, DJ, cJE, eight
    // columns; passing false leaves out aDW.
    QList<TfrmComDj::MxColumn> columns = {{QStringLiteral("HH"), QStringLiteral("序号")},
                                          {QStringLiteral("aBH"), QStringLiteral("货品编号")},
                                          {QStringLiteral("aPM"), QStringLiteral("品名")},
                                          {QStringLiteral("aGG"), QStringLiteral("规格")}};
    if (unit)
        columns << TfrmComDj::MxColumn{QStringLiteral("aDW"), QStringLiteral("单位")};
    columns << quantities;
    columns << TfrmComDj::MxColumn{QStringLiteral("DJ"), QStringLiteral("价格")}
            << TfrmComDj::MxColumn{QStringLiteral("cJE"), QStringLiteral("金额")};
    // Hidden entries always come after the amount, as passed (SRCNO for a transfer, THSL for
    // another stock change).
    return columns + hidden;
}

const TfrmComDj::MxColumn kQuantity{QStringLiteral("SL"), QStringLiteral("数量")};
// Pairs of header field and line field separated by ';', so a line's ZBID takes the header's ID
// and RQ, CKID and DJBH keep their names.
const QString kWarehouseToLines = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");

} // namespace

// The Setup is copied in before any derived constructor builds widgets, which bind through
// headerSource() and so need it. The grid never takes typing in the amount column.
StockDocumentForm::StockDocumentForm(const Setup &setup, QWidget *parent)
    : TfrmComDj(parent)
    , m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    DBGrid1->setColumnReadOnly(QStringLiteral("cJE"));
}

DataSource *StockDocumentForm::headerSource() const
{
    // Resolves the Setup's header data set by name in Data() each time; every header widget binds
    // to this source.
    return &Data().dataSource(m_setup.headerDataSet);
}

widgets::DbLookupCombo *StockDocumentForm::warehouseBox(const QString &objectName, const QString &field,
                                                        const QString &nameField)
{
    // Besides binding, the (field, nameField) pair is recorded so that sZbDataChange writes the
    // chosen warehouse's MC into nameField. A transfer registers two pairs, DCCID→aDCCMC and
    // DRCID→aDRCMC.
    auto *box = new widgets::DbLookupCombo(nullptr, widgets::DataControlKind::GridLookup);
    box->setObjectName(objectName);
    box->bind(headerSource(), field);
    box->setListSource(&Data().dataSource(QStringLiteral("Ck")), QStringLiteral("ID"), QStringLiteral("MC"));
    m_warehouseNames.append({field, nameField});
    return box;
}

widgets::DbButtonEdit *StockDocumentForm::staffEdit(const QString &objectName)
{
    // Always bound to JSR; its button opens the employee picker, which writes into the header's
    // JSR.
    auto *edit = new widgets::DbButtonEdit;
    edit->setObjectName(objectName);
    edit->bind(headerSource(), QStringLiteral("JSR"));
    on(edit, &widgets::DbButtonEdit::buttonClicked,
       [this, edit] { pickEmployeeInto(this, edit, *ZbDataSet(), QStringLiteral("JSR")); });
    return edit;
}

widgets::DbEdit *StockDocumentForm::textEdit(const QString &objectName, const QString &field)
{
    auto *edit = new widgets::DbEdit;
    edit->setObjectName(objectName);
    edit->bind(headerSource(), field);
    return edit;
}

void StockDocumentForm::FormShow()
{
    // The warehouses as they are now: another window may have changed them.
    refreshLists({"Ck"});
    // The base configuration fields are set from the Setup on every show and must be in place
    // before TfrmComDj::FormShow, which runs last.
    setDataSources(headerSource(), &Data().dataSource(m_setup.lineDataSet));
    FObjectName = m_setup.rightsObject;
    strMxDetailTables = m_setup.lineTable;
    strZbToMxFields = m_setup.zbToMxFields;
    strZbMustFields = m_setup.zbMustFields;
    strMxMustFields = QStringLiteral("ABH");
    strMxSeqField = QStringLiteral("HH");
    FNewIDByMax = true;
    MxColumns = m_setup.columns;
    ZbLabels = m_setup.labels;
    TfrmComDj::FormShow();
}

void StockDocumentForm::IniRecord()
{
    // The Setup's query function builds the lines query from the current header's ID before the
    // base IniRecord runs, so the base works with this header's lines.
    MxDataSet()->setCommandText((*m_setup.lines)(currentHeaderId()));
    TfrmComDj::IniRecord();
}

void StockDocumentForm::ZbOnNewRecord(ClientDataSet &dataSet)
{
    // The base defaults come first; the kind's own values then overwrite them.
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    if (m_setup.defaultWarehouse)
        dataSet.fieldByName(QStringLiteral("CKID"))->setAsInteger(DefaultWarehouse());
    setOperator(dataSet);
    // Applied after setOperator, so a newValues entry for a field that setOperator also writes
    // wins. Values go in as strings.
    for (const auto &[field, value] : m_setup.newValues)
        dataSet.fieldByName(field)->setAsString(value);
    // The number is drawn last from the kind's prefix and counter key, for example prefix CJ with
    // counter CPJC for a product receipt.
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(m_setup.prefix, m_setup.counterKey));
}

void StockDocumentForm::sZbDataChange(Field *field)
{
    ClientDataSet &header = *ZbDataSet();
    // Changes seen while the header is not being edited, such as when records load, are ignored.
    if (!field || !header.isEditing())
        return;
    for (const auto &[warehouse, nameField] : m_warehouseNames) {
        // Field names are compared case-insensitively; the loop does not stop at a match, so every
        // pair for this field is updated.
        if (field->fieldName().compare(warehouse, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant name = Data().dataSet(QStringLiteral("Ck")).lookup(QStringLiteral("ID"), field->value(), QStringLiteral("MC"));
        header.fieldByName(nameField)->setAsString(name.toString());
    }
}

// A typed item code brings the item's name, model, unit and price into the line; a code that
// names no item opens the item picker and is not kept.
void StockDocumentForm::sMxDataChange(Field *field)
{
    ClientDataSet &lines = *MxDataSet();
    // Only a non-empty aBH typed while the lines are being edited is handled.
    if (!isField(field, "aBH") || field->asString().isEmpty() || !lines.isEditing())
        return;
    const QString code = field->asString();
    // Only the Setup's priceField is requested (JQJ for issues and returns, JJ for the rest), so
    // prices.at(0) is that field's price.
    const auto item = itemWithCode(code, {m_setup.priceField});
    if (!item) {
        // When no item has the code, the picker opens. If the line still holds the same code
        // afterwards, the code and HPID are cleared; should that clearing fire this handler again,
        // the empty-code check returns at once.
        DBGrid1EditButtonClick(field);
        if (lines.isEditing() && lines.fieldByName(QStringLiteral("aBH"))->asString() == code) {
            lines.fieldByName(QStringLiteral("aBH"))->setAsString(QString());
            lines.fieldByName(QStringLiteral("HPID"))->setAsInteger(0);
        }
        return;
    }
    lines.fieldByName(QStringLiteral("HPID"))->setValue(item->id);
    lines.fieldByName(QStringLiteral("aPM"))->setValue(item->name);
    lines.fieldByName(QStringLiteral("aGG"))->setValue(item->model);
    lines.fieldByName(QStringLiteral("DJ"))->setValue(item->prices.at(0));
    // The product receipt turns unitFromItem off and its grid has no unit column.
    if (m_setup.unitFromItem)
        lines.fieldByName(QStringLiteral("aDW"))->setValue(item->unit);
}

// The header total moves with each quantity and price typed ('E'), back when a line's edit is
// cancelled ('C') and when a line goes ('D'); amounts count to the cent.
void StockDocumentForm::TotalField(QChar event, Field *field)
{
    // Only issues, returns and other stock changes set runningTotal.
    if (!m_setup.runningTotal)
        return;
    // 'E' counts only for SL or DJ; 'C' and 'D' pass whatever the field.
    if (event == u'E' && !isField(field, "SL") && !isField(field, "DJ"))
        return;
    const QString cents = QStringLiteral("0.00");
    ClientDataSet &lines = *MxDataSet();
    // The line's amount before the change comes from the stored old values. Each product is
    // rounded to two decimals before the header is adjusted, so JE moves by the same amounts a
    // line shows.
    const double before = roundByFormat(OldValue(QStringLiteral("SL")).toDouble() * OldValue(QStringLiteral("DJ")).toDouble(), cents);
    const double now = event == u'D' ? 0.0
                                     : roundByFormat(lines.fieldByName(QStringLiteral("SL"))->asFloat()
                                                         * lines.fieldByName(QStringLiteral("DJ"))->asFloat(),
                                                     cents);
    // The old value is updated only after before has been computed, so the next edit starts from
    // this one. Example: old SL 2 and DJ 10; typing SL 3 gives before 20.00 and now 30.00, so JE
    // goes from 25 to 35. Cancelling back to 2 then gives before 30.00 and now 20.00, returning JE
    // to 25. Deleting the line gives now 0.
    if (event == u'E')
        SetOldValue(field->fieldName(), field->value());
    ClientDataSet &header = *ZbDataSet();
    // The header may be browsing while lines change; it is put into editing before JE is written.
    ensureEditing(header);
    Field *total = header.fieldByName(QStringLiteral("JE"));
    total->setAsFloat(total->asFloat() - before + now);
}

// ---- The six kinds

TfrmStockLl::TfrmStockLl(QWidget *parent)
    : StockDocumentForm({.caption = QStringLiteral("领料单"),
                         .objectName = QStringLiteral("frmStockLl"),
                         .headerDataSet = QStringLiteral("Llzb"),
                         .lineDataSet = QStringLiteral("Ll"),
                         .rightsObject = QStringLiteral("mnuLl"),
                         .lineTable = QStringLiteral("LL"),
                         .prefix = QStringLiteral("LL"),
                         .counterKey = QStringLiteral("LL"),
                         .zbToMxFields = kWarehouseToLines,
                         .zbMustFields = QStringLiteral("DJBH; RQ; CKID;JSR"),
                         .lines = &sql::materialIssueLines,
                         .priceField = QStringLiteral("JQJ"),
                         .runningTotal = true,
                         // The issue's sub-type stands as its operator, as the ledger's readers expect.
                         .newValues = {{QStringLiteral("CZY"), QStringLiteral("ll")}},
                         .columns = goodsColumns(true, {kQuantity}),
                         .labels = {{QStringLiteral("JSR"), QStringLiteral("领用人")}, {QStringLiteral("CKID"), QStringLiteral("领用仓")}}},
                        parent)
{
    // The widgets are built here, after the base has stored the Setup, so each binds to the Llzb
    // source; cbCK also registers CKID→aCKMC for name copying.
    edtJSR = staffEdit(QStringLiteral("edtJSR"));
    cbCK = warehouseBox(QStringLiteral("cbCK"), QStringLiteral("CKID"), QStringLiteral("aCKMC"));
    edtBZ = textEdit(QStringLiteral("edtBZ"), QStringLiteral("BZ"));
    addHeaderField(0, 0, QStringLiteral("领用人"), edtJSR);
    addHeaderField(0, 1, QStringLiteral("领用仓"), cbCK);
    addHeaderField(1, 0, QStringLiteral("备    注"), edtBZ, 2);
}

// Set up like the issue window but on Tlzb/Tl with the TL number and the return-lines query. It
// writes no fixed values into a new header.
TfrmStockTl::TfrmStockTl(QWidget *parent)
    : StockDocumentForm({.caption = QStringLiteral("退料单"),
                         .objectName = QStringLiteral("frmStockTl"),
                         .headerDataSet = QStringLiteral("Tlzb"),
                         .lineDataSet = QStringLiteral("Tl"),
                         .rightsObject = QStringLiteral("mnuTl"),
                         .lineTable = QStringLiteral("TL"),
                         .prefix = QStringLiteral("TL"),
                         .counterKey = QStringLiteral("TL"),
                         .zbToMxFields = kWarehouseToLines,
                         .zbMustFields = QStringLiteral("DJBH; RQ; CKID;JSR"),
                         .lines = &sql::materialReturnLines,
                         .priceField = QStringLiteral("JQJ"),
                         .runningTotal = true,
                         .columns = goodsColumns(true, {kQuantity}),
                         .labels = {{QStringLiteral("JSR"), QStringLiteral("退料人")}, {QStringLiteral("CKID"), QStringLiteral("退料仓")}}},
                        parent)
{
    edtJSR = staffEdit(QStringLiteral("edtJSR"));
    cbCK = warehouseBox(QStringLiteral("cbCK"), QStringLiteral("CKID"), QStringLiteral("aCKMC"));
    edtBZ = textEdit(QStringLiteral("edtBZ"), QStringLiteral("BZ"));
    addHeaderField(0, 0, QStringLiteral("退料人"), edtJSR);
    addHeaderField(0, 1, QStringLiteral("退料仓"), cbCK);
    addHeaderField(1, 0, QStringLiteral("备    注"), edtBZ, 2);
}

// A staff code typed as the returner becomes the staff member's name.
void TfrmStockTl::sZbDataChange(Field *field)
{
    // The base runs first so the warehouse name is still copied; the staff lookup then applies
    // only to a non-empty JSR while the header is being edited.
    StockDocumentForm::sZbDataChange(field);
    if (isField(field, "JSR") && !field->asString().isEmpty() && ZbDataSet()->isEditing())
        staffCodeToName(field);
}

// 选择单据: lines of audited material issues not yet wholly returned.
void TfrmStockTl::aReferExecute()
{
    // The dialog works on this window's line data set, with LLZB and LL as the source tables and
    // TL as this kind.
    ShowReferDialog(this, QString(), QStringLiteral("LLZB"), QStringLiteral("LL"), QStringLiteral("TL"), *MxDataSet());
}

// Numbers start with CJ from the CPJC counter, and each new header gets BillType CJ. The item's
// unit is neither shown nor copied into lines.
TfrmProductIn::TfrmProductIn(QWidget *parent)
    : StockDocumentForm({.caption = QStringLiteral("产品进仓单"),
                         .objectName = QStringLiteral("frmProductIn"),
                         .headerDataSet = QStringLiteral("Cpjczb"),
                         .lineDataSet = QStringLiteral("Cpjc"),
                         .rightsObject = QStringLiteral("mnuCpjc"),
                         .lineTable = QStringLiteral("CPJC"),
                         .prefix = QStringLiteral("CJ"),
                         .counterKey = QStringLiteral("CPJC"),
                         .zbToMxFields = kWarehouseToLines,
                         .zbMustFields = QStringLiteral("DJBH; RQ; CKID;JSR"),
                         .lines = &sql::productReceiptLines,
                         .priceField = QStringLiteral("JJ"),
                         .unitFromItem = false,
                         .newValues = {{QStringLiteral("BillType"), QStringLiteral("CJ")}},
                         .columns = goodsColumns(false, {kQuantity}),
                         .labels = {{QStringLiteral("JSR"), QStringLiteral("经手人")}, {QStringLiteral("CKID"), QStringLiteral("货品仓")}}},
                        parent)
{
    edtPH = textEdit(QStringLiteral("edtPH"), QStringLiteral("PH"));
    cbCK = warehouseBox(QStringLiteral("cbCK"), QStringLiteral("CKID"), QStringLiteral("aCKMC"));
    edtBZ = textEdit(QStringLiteral("edtBZ"), QStringLiteral("BZ"));
    edtJSR = staffEdit(QStringLiteral("edtJSR"));
    addHeaderField(0, 0, QStringLiteral("批    号"), edtPH);
    addHeaderField(0, 1, QStringLiteral("货品仓"), cbCK);
    addHeaderField(1, 0, QStringLiteral("备    注"), edtBZ);
    addHeaderField(1, 1, QStringLiteral("经手人"), edtJSR);
}

// A count requires no JSR and builds no staff edit, and its header-to-line mapping has no DJBH.
// Book quantity F1 comes before the counted SL and cannot be typed.
TFrmpd::TFrmpd(QWidget *parent)
    : StockDocumentForm({.caption = QStringLiteral("盘盈盘亏调整单"),
                         .objectName = QStringLiteral("Frmpd"),
                         .headerDataSet = QStringLiteral("Kcpdzb"),
                         .lineDataSet = QStringLiteral("Kcpd"),
                         .rightsObject = QStringLiteral("mnuKcpd"),
                         .lineTable = QStringLiteral("KCPD"),
                         .prefix = QStringLiteral("PD"),
                         .counterKey = QStringLiteral("KCPD"),
                         .zbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID"),
                         .zbMustFields = QStringLiteral("DJBH; RQ; CKID"),
                         .lines = &sql::stockCountLines,
                         .priceField = QStringLiteral("JJ"),
                         // The count's type, which its audit writes as the ledger's bill type.
                         .newValues = {{QStringLiteral("CZY"), QStringLiteral("KCPD")}},
                         .columns = goodsColumns(true, {{QStringLiteral("F1"), QStringLiteral("帐面数量")},
                                                        {QStringLiteral("SL"), QStringLiteral("盘点数量")}}),
                         .labels = {{QStringLiteral("CKID"), QStringLiteral("盘点仓")}}},
                        parent)
{
    cbCK = warehouseBox(QStringLiteral("cbCK"), QStringLiteral("CKID"), QStringLiteral("aCKMC"));
    edtBZ = textEdit(QStringLiteral("edtBZ"), QStringLiteral("BZ"));
    addHeaderField(0, 0, QStringLiteral("盘点仓"), cbCK);
    addHeaderField(1, 0, QStringLiteral("备    注"), edtBZ, 2);
    DBGrid1->setColumnReadOnly(QStringLiteral("F1"));
}

// Two warehouse boxes replace CKID, and both DCCID and DRCID go to the lines. defaultWarehouse is
// off because there is no CKID, and a new header gets DBTYPE CKDB.
TfrmStockdb::TfrmStockdb(QWidget *parent)
    : StockDocumentForm({.caption = QStringLiteral("仓库调拨单"),
                         .objectName = QStringLiteral("frmStockdb"),
                         .headerDataSet = QStringLiteral("Ckdbzb"),
                         .lineDataSet = QStringLiteral("Ckdb"),
                         .rightsObject = QStringLiteral("mnuCkdb"),
                         .lineTable = QStringLiteral("CKDB"),
                         .prefix = QStringLiteral("DB"),
                         .counterKey = QStringLiteral("CKDB"),
                         .zbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; DCCID,DCCID; DRCID,DRCID;DJBH,DJBH"),
                         .zbMustFields = QStringLiteral("DJBH; RQ; DCCID; DRCID;JSR"),
                         .lines = &sql::warehouseTransferLines,
                         .priceField = QStringLiteral("JJ"),
                         .defaultWarehouse = false,
                         // The transfer's type, which its audit writes as the ledger's bill type.
                         .newValues = {{QStringLiteral("DBTYPE"), QStringLiteral("CKDB")}},
                         .columns = goodsColumns(true, {kQuantity}, {{QStringLiteral("SRCNO"), QStringLiteral("引用单据"), false}}),
                         .labels = {{QStringLiteral("DCCID"), QStringLiteral("调出仓")},
                                    {QStringLiteral("DRCID"), QStringLiteral("调入仓")},
                                    {QStringLiteral("JSR"), QStringLiteral("经手人")}}},
                        parent)
{
    cbDCC = warehouseBox(QStringLiteral("cbDCC"), QStringLiteral("DCCID"), QStringLiteral("aDCCMC"));
    cbDRC = warehouseBox(QStringLiteral("cbDRC"), QStringLiteral("DRCID"), QStringLiteral("aDRCMC"));
    edtBZ = textEdit(QStringLiteral("edtBZ"), QStringLiteral("BZ"));
    edtJSR = staffEdit(QStringLiteral("edtJSR"));
    addHeaderField(0, 0, QStringLiteral("调出仓"), cbDCC);
    addHeaderField(0, 1, QStringLiteral("调入仓"), cbDRC);
    addHeaderField(1, 0, QStringLiteral("备    注"), edtBZ);
    addHeaderField(1, 1, QStringLiteral("经手人"), edtJSR);
}

void TfrmStockdb::FormShow()
{
    // The base FormShow runs first; every toolbar action whose widget is btnOperation is then
    // hidden, not removed.
    StockDocumentForm::FormShow();
    // A plain transfer copies, exports and references nothing.
    for (QAction *entry : ToolBar1->actions())
        if (ToolBar1->widgetForAction(entry) == btnOperation)
            entry->setVisible(false);
}

void TfrmStockdb::ZbBeforePost(ClientDataSet &dataSet)
{
    // The base checks run first; matching sending and receiving warehouses then bring a warning,
    // focus on the sending box, and Abort, which stops the post.
    StockDocumentForm::ZbBeforePost(dataSet);
    if (dataSet.fieldByName(QStringLiteral("DCCID"))->asInteger() != dataSet.fieldByName(QStringLiteral("DRCID"))->asInteger())
        return;
    widgets::messageBox(QStringLiteral("'调出仓'与'调入仓'不能相同, 请重新录入!"), QStringLiteral("录入错误"),
                        widgets::MessageIcon::Warning);
    cbDCC->setFocus();
    throw Abort();
}

// CRLX is part of the header-to-line mapping, so the direction set in sZbDataChange reaches every
// line. THSL rides along as a hidden column.
TfrmQtkcbd::TfrmQtkcbd(QWidget *parent)
    : StockDocumentForm({.caption = QStringLiteral("其它库存变动"),
                         .objectName = QStringLiteral("frmQtkcbd"),
                         .headerDataSet = QStringLiteral("Qtkcbdzb"),
                         .lineDataSet = QStringLiteral("Qtkcbd"),
                         .rightsObject = QStringLiteral("mnuQtkcbd"),
                         .lineTable = QStringLiteral("QTKCBD"),
                         .prefix = QStringLiteral("QB"),
                         .counterKey = QStringLiteral("QTKCBD"),
                         .zbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID; CRLX,CRLX;DJBH,DJBH"),
                         // The change type decides the direction of the posting: it is required.
                         .zbMustFields = QStringLiteral("DJBH; RQ; CKID; QTKCBDLXID"),
                         .lines = &sql::otherStockChangeLines,
                         .priceField = QStringLiteral("JJ"),
                         .runningTotal = true,
                         .columns = goodsColumns(true, {kQuantity}, {{QStringLiteral("THSL"), QStringLiteral("退还数量"), false}}),
                         .labels = {{QStringLiteral("CKID"), QStringLiteral("变动仓库")},
                                    {QStringLiteral("QTKCBDLXID"), QStringLiteral("库存变动类型")}}},
                        parent)
{
    edtXGXX = textEdit(QStringLiteral("edtXGXX"), QStringLiteral("XGXX"));
    cbCK = warehouseBox(QStringLiteral("cbCK"), QStringLiteral("CKID"), QStringLiteral("aCKMC"));
    // Built by hand rather than through warehouseBox, so no name pair is registered; sZbDataChange
    // fills this box's name field itself.
    cbLX = new widgets::DbLookupCombo;
    cbLX->setObjectName(QStringLiteral("cbLX"));
    cbLX->bind(headerSource(), QStringLiteral("QTKCBDLXID"));
    cbLX->setListSource(&Data().dataSource(QStringLiteral("Qtkcbdlx")), QStringLiteral("ID"), QStringLiteral("MC"));
    edtCRLX = textEdit(QStringLiteral("edtCRLX"), QStringLiteral("aCRLX"));
    // Shows only the direction text that sZbDataChange writes.
    edtCRLX->setReadOnly(true);
    edtBZ = textEdit(QStringLiteral("edtBZ"), QStringLiteral("BZ"));
    addHeaderField(0, 0, QStringLiteral("相关信息"), edtXGXX);
    addHeaderField(0, 1, QStringLiteral("变动仓库"), cbCK);
    addHeaderField(1, 0, QStringLiteral("库存变动类型"), cbLX);
    addHeaderField(1, 1, QStringLiteral("出入仓库类型"), edtCRLX);
    addHeaderField(2, 0, QStringLiteral("备    注"), edtBZ, 2);
}

void TfrmQtkcbd::FormShow()
{
    // The change types are refreshed before the base FormShow, which refreshes the warehouses.
    refreshLists({"Qtkcbdlx"});
    StockDocumentForm::FormShow();
}

// Choosing a change type shows its name and direction, and the direction goes with the lines.
void TfrmQtkcbd::sZbDataChange(Field *field)
{
    StockDocumentForm::sZbDataChange(field);
    ClientDataSet &header = *ZbDataSet();
    if (!isField(field, "QTKCBDLXID") || !header.isEditing())
        return;
    ClientDataSet &types = Data().dataSet(QStringLiteral("Qtkcbdlx"));
    // The lookup asks for three fields, MC, RKL and THBZ, read by position below. values.value()
    // gives an empty value when the list is short, so a type that finds nothing reads as outgoing,
    // with an empty name and 不需要.
    const QVariant row = types.lookup(QStringLiteral("ID"), field->value(), QStringLiteral("MC;RKL;THBZ"));
    const QVariantList values = row.toList();
    const bool inbound = values.value(1).toBool();
    header.fieldByName(QStringLiteral("aQTKCBDLXMC"))->setAsString(values.value(0).toString());
    // With init's types, ID 1 (RKL 1) gives CRLX 2 and ID 2 (RKL 0) gives CRLX 1.
    header.fieldByName(QStringLiteral("CRLX"))->setAsInteger(inbound ? 2 : 1);
    header.fieldByName(QStringLiteral("aCRLX"))->setAsString(inbound ? QStringLiteral("入库类(增加库存)")
                                                                      : QStringLiteral("出库类(减少库存)"));
    header.fieldByName(QStringLiteral("aTH"))->setAsString(values.value(2).toBool() ? QStringLiteral("需要")
                                                                                    : QStringLiteral("不需要"));
}

// The returned goods of this change take the new price of each stored line whose price
// changed; a line added now has no returned goods yet.
QStringList TfrmQtkcbd::SaveStatements()
{
    ClientDataSet &lines = *MxDataSet();
    const qint64 id = ZbDataSet()->fieldByName(QStringLiteral("ID"))->asInteger();
    QStringList statements;
    // The scope guard runs on every exit, even an exception: it returns to the line shown before,
    // if that line still exists, and turns controls back on.
    const Bookmark current = lines.bookmark();
    lines.disableControls();
    const auto restore = qScopeGuard([&] {
        if (!current.isNull() && lines.bookmarkValid(current))
            lines.gotoBookmark(current);
        lines.enableControls();
    });
    for (lines.first(); !lines.eof(); lines.next()) {
        const Field *price = lines.fieldByName(QStringLiteral("DJ"));
        // Modified excludes lines inserted since loading, and an unchanged price writes nothing.
        // Example: a stored line of HPID 11 whose DJ went from 10 to 12 adds one statement with
        // 12, the header ID and 11.
        if (lines.updateStatus() == UpdateStatus::Modified && price->oldValue() != price->value())
            statements << sql::returnedGoodsPrice(price->asFloat(), id, lines.fieldByName(QStringLiteral("HPID"))->asInteger());
    }
    return statements;
}

} // namespace lm::client
