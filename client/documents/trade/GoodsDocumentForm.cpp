/*
 * Builds a goods document form from a Setup. The constructor binds the header controls to the
 * header data source and lays them out in a grid, and it adds the invoice type and term only when
 * the setup is invoiced. FormShow gives the base form its data sources, field maps, line columns
 * and header labels, then calls the base FormShow. IniRecord points the line dataset at the
 * current header's lines. New header and line rows get defaults, and saving stops while a nonzero
 * cash amount lacks a payment method or account.
 */
#include "client/documents/trade/GoodsDocumentForm.h"

#include "client/data/TData.h"
#include "client/documents/form/DocumentFormTools.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"

namespace lm::client {

GoodsDocumentForm::GoodsDocumentForm(const Setup &setup, QWidget *parent)
    : TfrmComDj(parent)
    , m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    DataSource *header = &Data().dataSource(setup.headerDataSet);
    // The pointer from toLatin1().constData() refers to a temporary byte array that lives only
    // until the end of this statement.
    m_partnerEdit = boundControl<widgets::DbButtonEdit>(setup.partnerEditName, header,
                                                        setup.partner.nameField.toLatin1().constData());
    edtYWY = boundControl<widgets::DbButtonEdit>("edtYWY", header, "YWY");
    cbCK = boundLookup("cbCK", "Ck", header, "CKID", widgets::DataControlKind::GridLookup);
    edtPH = boundControl<widgets::DbEdit>("edtPH", header, "PH");
    edtBZ = boundControl<widgets::DbEdit>("edtBZ", header, "BZ");
    cbSFKFS = boundLookup("cbSFKFS", "Sfkfs", header, "SFKFSID");
    cbZH = boundLookup("cbZH", "Zh", header, "ZHID");
    m_cashEdit = boundControl<widgets::DbEdit>(setup.cashEditName, header, setup.cashField);
    // cbFPLX stays null for a document without an invoice, so any use of it has to follow an
    // invoiced() check.
    cbFPLX = nullptr;
    addHeaderField(0, 0, setup.partnerLabel, m_partnerEdit);
    addHeaderField(0, 1, QStringLiteral("业务员"), edtYWY);
    addHeaderField(0, 2, setup.warehouseLabel, cbCK);
    // In an invoiced form, row 1 holds the invoice type, the invoice number and the term.
    // Otherwise the invoice number alone takes row 1, column 0, and m_termEdit stays null.
    if (setup.invoiced) {
        cbFPLX = boundControl<widgets::DbComboBox>("cbFPLX", header, "aFPLX");
        // The order of these items matters, because ZbOnNewRecord takes the first one as the
        // default.
        cbFPLX->addItems(invoiceTypes());
        m_termEdit = boundControl<widgets::DbEdit>(setup.termEditName, header, setup.termField);
        addHeaderField(1, 0, QStringLiteral("发票类型"), cbFPLX);
        addHeaderField(1, 1, QStringLiteral("发票号码"), edtPH);
        addHeaderField(1, 2, setup.termLabel, m_termEdit);
    } else {
        addHeaderField(1, 0, QStringLiteral("发票号码"), edtPH);
    }
    addHeaderField(2, 0, QStringLiteral("结算方式"), cbSFKFS);
    addHeaderField(2, 1, setup.accountLabel, cbZH);
    addHeaderField(2, 2, setup.cashLabel, m_cashEdit);
    // The last argument makes the summary span 3 columns, so it fills the row under the
    // three-column grid.
    addHeaderField(3, 0, QStringLiteral("摘    要"), edtBZ, 3);
    acceptAmountKeysOnly(m_cashEdit);
    // QLineEdit emits textEdited only for user typing, not for text the program sets. IniRecord
    // therefore makes the same call when a record is loaded.
    on(m_cashEdit, &QLineEdit::textEdited, [this](const QString &text) { enableSettlement(text); });
    on(m_partnerEdit, &widgets::DbButtonEdit::buttonClicked, [this] { pickPartner(); });
    on(edtYWY, &widgets::DbButtonEdit::buttonClicked, [this] { pickClerk(); });
}

void GoodsDocumentForm::FormShow()
{
    // Reloads the lists behind the warehouse, payment method and account lookups before each
    // showing.
    refreshLists({"Ck", "Sfkfs", "Zh"});
    setDataSources(&Data().dataSource(m_setup.headerDataSet), &Data().dataSource(m_setup.lineDataSet));
    FObjectName = m_setup.rightsObject;
    strMxDetailTables = m_setup.lineTable;
    // Each pair is a header field and the line field it is copied into. A line's ZBID gets the
    // header ID, and its RQ, CKID and DJBH copy the header's values.
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    strZbMustFields = m_setup.mustFields;
    strMxMustFields = QStringLiteral("ABH");
    strAutoPickFields = m_setup.autoPickFields;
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
                 {QStringLiteral("cJE"), m_setup.amountTitle}};
    // SRCNO goes after the amount column with a false third value, which the class describes as
    // hidden.
    if (m_setup.orderColumn)
        MxColumns.append({QStringLiteral("SRCNO"), QStringLiteral("订单号"), false});
    // aFPLX is labelled even in a form without an invoice.
    ZbLabels = {{m_setup.partner.nameField, m_setup.partnerTitle},
                {QStringLiteral("YWY"), QStringLiteral("业务员")},
                {QStringLiteral("CKID"), m_setup.warehouseLabel},
                {QStringLiteral("aFPLX"), QStringLiteral("发票类型")},
                {QStringLiteral("SFKFSID"), QStringLiteral("结算方式")},
                {QStringLiteral("ZHID"), m_setup.accountLabel},
                {QLatin1String(m_setup.cashField), m_setup.cashLabel}};
    // The line amount is derived, so the grid doesn't let it be typed. For example, SL 10, DJ 5
    // and NSL 13 give 10 × 5 × 1.13 = 56.5.
    DBGrid1->setColumnReadOnly(QStringLiteral("cJE"));
    // The base FormShow runs last so that it sees every field set above.
    TfrmComDj::FormShow();
}

void GoodsDocumentForm::IniRecord()
{
    ClientDataSet &header = *ZbDataSet();
    // When the header has no row and isn't inserting, the cash field isn't read and an empty text
    // is passed instead.
    const bool row = headerHasRow(header);
    // The line query is rebuilt from the setup's statement for the current header id before the
    // base IniRecord runs.
    MxDataSet()->setCommandText((*m_setup.lines)(currentHeaderId()));
    TfrmComDj::IniRecord();
    enableSettlement(row ? header.fieldByName(QLatin1String(m_setup.cashField))->asString() : QString());
}

void GoodsDocumentForm::enableSettlement(const QString &cashText)
{
    // Any nonzero amount, including a negative one, enables both lookups, and zero disables them.
    const bool cash = typedAmount(cashText) != 0;
    cbSFKFS->setEnabled(cash);
    cbZH->setEnabled(cash);
}

void GoodsDocumentForm::ZbOnNewRecord(ClientDataSet &dataSet)
{
    // The base defaults are set first, and the fields below override or add to them.
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    dataSet.fieldByName(QStringLiteral("CKID"))->setAsInteger(DefaultWarehouse());
    // A value of 0 means unset, which is how cashPartReady tests these fields on save.
    dataSet.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
    if (m_setup.invoiced) {
        // FPLX is set to 1 alongside the text default.
        dataSet.fieldByName(QStringLiteral("aFPLX"))->setAsString(invoiceTypes().first());
        dataSet.fieldByName(QStringLiteral("FPLX"))->setAsInteger(1);
    }
    dataSet.fieldByName(QStringLiteral("YWY"))->setAsString(QString());
    setOperator(dataSet);
    // The number is taken last, from NextNumber with the setup prefix and the line table as
    // counter.
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(m_setup.prefix, m_setup.lineTable));
}

double GoodsDocumentForm::invoiceTaxRate() const
{
    // Reads the header's current row, so a new line takes the rate of whichever invoice type the
    // header holds when the line is created.
    return invoiceTypeTaxRate(ZbDataSet()->fieldByName(QStringLiteral("aFPLX"))->asString());
}

void GoodsDocumentForm::MxOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::MxOnNewRecord(dataSet);
    // A document without an invoice keeps whatever NSL the base sets.
    if (m_setup.invoiced)
        dataSet.fieldByName(QStringLiteral("NSL"))->setAsFloat(invoiceTaxRate());
}

void GoodsDocumentForm::aSaveExecute()
{
    ClientDataSet &header = *ZbDataSet();
    // The check runs only when the header is open and has or is inserting a row. With zero cash,
    // cashPartReady clears any set lookups and lets the save go on.
    if (header.isActive() && headerHasRow(header)
        && !cashPartReady(header, typedAmount(m_cashEdit->text()), m_setup.accountLabel + QStringLiteral("不能为空！")))
        return;
    TfrmComDj::aSaveExecute();
}

void GoodsDocumentForm::pickPartner()
{
    // The partner edit's field has to be modifiable, or nothing is picked.
    pickPartnerInto(this, m_partnerEdit, m_setup.partner, *ZbDataSet());
}

void GoodsDocumentForm::pickClerk()
{
    // The chosen employee is written to YWY through the clerk edit.
    pickEmployeeInto(this, edtYWY, *ZbDataSet(), QStringLiteral("YWY"));
}

} // namespace lm::client
