/*
 * A shared cash voucher form on the document form TfrmComDj; TfrmFykz and TfrmQtsr differ only in
 * their Setup, except that TfrmQtsr also keeps its header total in step with the lines. The
 * constructor binds the header widgets. FormShow hands the base form this voucher's data sources,
 * field rules and line columns, and IniRecord points the lines query at the current header's ID.
 * Edits then fill in looked-up names, the method's account and each line's category from its code.
 */
#include "client/documents/cash/CashVouchers.h"

#include "client/basedata/framework/TfrmComHelp.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/CashDocuments.h"
#include "client/documents/form/DocumentFormTools.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Messages.h"

namespace lm::client {

CashVoucherForm::CashVoucherForm(const Setup &setup, QWidget *parent)
    : TfrmComDj(parent)
    , edtJSR(new widgets::DbButtonEdit)
    , edtBZ(new widgets::DbEdit)
    , cbSFKFS(new widgets::DbLookupCombo)
    , cbZH(new widgets::DbLookupCombo)
    , m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    DataSource *header = &Data().dataSource(setup.headerDataSet);
    cbSFKFS->setObjectName(QStringLiteral("cbSFKFS"));
    // The combo writes the ID of the chosen Sfkfs row into the header's SFKFSID and lists the rows
    // by MC; cbZH does the same with Zh and ZHID.
    cbSFKFS->bind(header, QStringLiteral("SFKFSID"));
    cbSFKFS->setListSource(&Data().dataSource(QStringLiteral("Sfkfs")), QStringLiteral("ID"), QStringLiteral("MC"));
    cbZH->setObjectName(QStringLiteral("cbZH"));
    cbZH->bind(header, QStringLiteral("ZHID"));
    cbZH->setListSource(&Data().dataSource(QStringLiteral("Zh")), QStringLiteral("ID"), QStringLiteral("MC"));
    edtJSR->setObjectName(QStringLiteral("edtJSR"));
    edtJSR->bind(header, QStringLiteral("JSR"));
    edtBZ->setObjectName(QStringLiteral("edtBZ"));
    edtBZ->bind(header, QStringLiteral("BZ"));
    addHeaderField(0, 0, setup.methodLabel, cbSFKFS);
    addHeaderField(0, 1, setup.accountLabel, cbZH);
    addHeaderField(1, 0, QStringLiteral("经办人"), edtJSR);
    addHeaderField(1, 1, QStringLiteral("备    注"), edtBZ);
    on(edtJSR, &widgets::DbButtonEdit::buttonClicked,
       [this] { pickEmployeeInto(this, edtJSR, *ZbDataSet(), QStringLiteral("JSR")); });
    // Tab and Enter go from the date through the header fields to the lines.
    QWidget::setTabOrder(BillDate, cbSFKFS);
    QWidget::setTabOrder(cbSFKFS, cbZH);
    QWidget::setTabOrder(cbZH, edtJSR);
    QWidget::setTabOrder(edtJSR, edtBZ);
    QWidget::setTabOrder(edtBZ, DBGrid1);
    // The category name is filled only from the code, by sMxDataChange after a lookup or a pick,
    // so the grid does not let it be typed.
    DBGrid1->setColumnReadOnly(QStringLiteral("aMC"));
}

void CashVoucherForm::FormShow()
{
    // The methods and accounts as they are now: another window may have changed them.
    refreshLists({"Sfkfs", "Zh"});
    setDataSources(&Data().dataSource(m_setup.headerDataSet), &Data().dataSource(m_setup.lineDataSet));
    FObjectName = m_setup.rightsObject;
    strMxDetailTables = m_setup.lineTable;
    // These are pairs of header and line fields: the header's ID goes into each line's ZBID and
    // its date into the line's RQ, as the stored lines show.
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    // A save with one of these empty is refused with a message that names the field by its
    // ZbLabels entry, for example '付款方式'未录入 when SFKFSID is missing.
    strZbMustFields = QStringLiteral("DJBH; RQ; ABH; SFKFSID; ZHID");
    strMxMustFields = QStringLiteral("ABH");
    strMxSeqField = QStringLiteral("HH");
    FNewIDByMax = true;
    MxColumns = {{QStringLiteral("HH"), QStringLiteral("序号"), false},
                 {QStringLiteral("aBH"), QStringLiteral("编号")},
                 {QStringLiteral("aMC"), m_setup.categoryTitle},
                 {QStringLiteral("JE"), QStringLiteral("金额")},
                 {QStringLiteral("ZY"), QStringLiteral("摘要")}};
    ZbLabels = {{QStringLiteral("SFKFSID"), m_setup.methodLabel}, {QStringLiteral("ZHID"), m_setup.accountLabel}};
    TfrmComDj::FormShow();
}

void CashVoucherForm::IniRecord()
{
    MxDataSet()->setCommandText((*m_setup.lines)(currentHeaderId()));
    TfrmComDj::IniRecord();
}

// The base class prepares the new row first; then the date comes from the server, the operator is
// set, and the number is the next one for this voucher's prefix and line table, such as KZ,
// today's yyyyMM and 0001 for the first expense voucher in the tests.
void CashVoucherForm::ZbOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    setOperator(dataSet);
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(m_setup.prefix, m_setup.lineTable));
}

void CashVoucherForm::sZbDataChange(Field *field)
{
    ClientDataSet &header = *ZbDataSet();
    if (!field || !header.isEditing())
        return;
    if (isField(field, "SFKFSID")) {
        // Choosing a method fills its own account; the account may still be changed after.
        ClientDataSet &methods = Data().dataSet(QStringLiteral("Sfkfs"));
        header.fieldByName(QStringLiteral("aSFKFSMC"))->setAsString(methods.lookup(QStringLiteral("ID"), field->value(), QStringLiteral("MC")).toString());
        const QVariant account = methods.lookup(QStringLiteral("ID"), field->value(), QStringLiteral("ZHID"));
        // A method without an account leaves ZHID as it was; method 2 (转帐支票), whose ZHID is 2,
        // sets the account to 2 (工商银行) in the tests.
        if (!account.isNull())
            header.fieldByName(QStringLiteral("ZHID"))->setValue(account);
    } else if (isField(field, "ZHID")) {
        ClientDataSet &accounts = Data().dataSet(QStringLiteral("Zh"));
        header.fieldByName(QStringLiteral("aZHMC"))->setAsString(accounts.lookup(QStringLiteral("ID"), field->value(), QStringLiteral("MC")).toString());
    } else if (isField(field, "JSR") && !field->asString().isEmpty()) {
        // A staff code typed as the handler becomes the staff member's name.
        staffCodeToName(field);
    }
}

// Only a non-empty category code typed while a line is being edited is acted on, so the clearing
// of aBH below returns here at once instead of starting another lookup.
void CashVoucherForm::sMxDataChange(Field *field)
{
    ClientDataSet &lines = *MxDataSet();
    if (!isField(field, "aBH") || field->asString().isEmpty() || !lines.isEditing())
        return;
    const QString code = field->asString();
    QVariant id;
    QString name;
    {
        PooledDataSet category(Data());
        category->setCommandText(sql::categoryWithCode(code));
        category->open();
        if (!category->isEmpty()) {
            id = category->fieldByName(QStringLiteral("ID"))->value();
            name = category->fieldByName(QStringLiteral("MC"))->asString();
        }
    }
    // No category has this code, so the picker opens; a pick writes its code into aBH, which runs
    // this method again and fills the line.
    if (id.isNull()) {
        pickCategory();
        // A code that names no category is not kept: the line would lose its category.
        if (lines.isEditing() && lines.fieldByName(QStringLiteral("aBH"))->asString() == code) {
            // This is reached only when the picker closed without a pick and the code is still the
            // one typed: 999 and then cancel leaves aBH empty, SRZCLBID 0 and aMC empty, while
            // picking 202 has already replaced the code and filled in 差旅费.
            lines.fieldByName(QStringLiteral("aBH"))->setAsString(QString());
            lines.fieldByName(QStringLiteral("SRZCLBID"))->setAsInteger(0);
            lines.fieldByName(QStringLiteral("aMC"))->setAsString(QString());
        }
        return;
    }
    lines.fieldByName(QStringLiteral("SRZCLBID"))->setValue(id);
    lines.fieldByName(QStringLiteral("aMC"))->setAsString(name);
}

void CashVoucherForm::DBGrid1EditButtonClick(Field *field)
{
    if (isField(field, "aBH") && DBGrid1->isEditable())
        pickCategory();
}

// The category picker writes the chosen code into the current line (appending one when
// there is none), which looks the category up.
void CashVoucherForm::pickCategory()
{
    TfrmSrzclbHelp picker(this);
    picker.setWindowTitle(m_setup.pickerCaption);
    picker.TargetDataSet = MxDataSet();
    picker.TargetFields = QStringLiteral("aBH");
    picker.SourceFields = QStringLiteral("BH");
    picker.exec();
}

TfrmFykz::TfrmFykz(QWidget *parent)
    : CashVoucherForm({.caption = QStringLiteral("费用开支"),
                       .objectName = QStringLiteral("frmFykz"),
                       .headerDataSet = QStringLiteral("Fykzzb"),
                       .lineDataSet = QStringLiteral("Fykz"),
                       .rightsObject = QStringLiteral("mnuFykz"),
                       .lineTable = QStringLiteral("FYKZ"),
                       .prefix = QStringLiteral("KZ"),
                       .methodLabel = QStringLiteral("付款方式"),
                       .accountLabel = QStringLiteral("付款账户"),
                       .categoryTitle = QStringLiteral("费用类别"),
                       .pickerCaption = QStringLiteral("选择收支类别 - 支出类"),
                       .lines = &sql::expenseVoucherLines},
                      parent)
{
}

TfrmQtsr::TfrmQtsr(QWidget *parent)
    : CashVoucherForm({.caption = QStringLiteral("其它收入"),
                       .objectName = QStringLiteral("frmQtsr"),
                       .headerDataSet = QStringLiteral("Qtsrzb"),
                       .lineDataSet = QStringLiteral("Qtsr"),
                       .rightsObject = QStringLiteral("mnuQtsr"),
                       .lineTable = QStringLiteral("QTSR"),
                       .prefix = QStringLiteral("SR"),
                       .methodLabel = QStringLiteral("收款方式"),
                       .accountLabel = QStringLiteral("收款账户"),
                       .categoryTitle = QStringLiteral("收入类别"),
                       .pickerCaption = QStringLiteral("选择收支类别 - 收入类"),
                       .lines = &sql::incomeVoucherLines},
                      parent)
{
}

// The header total moves with each amount as it is typed ('E'), and back when a line's edit
// is cancelled ('C') or a line goes ('D'); amounts count to the cent.
void TfrmQtsr::TotalField(QChar event, Field *field)
{
    if (event == u'E' && !isField(field, "JE"))
        return;
    const QString cents = QStringLiteral("0.00");
    // before is the amount last counted for this line, and now is its current amount, or 0 when
    // the line goes; both are rounded to cents, so 100.004 counts as 100.00.
    const double before = roundByFormat(OldValue(QStringLiteral("JE")).toDouble(), cents);
    const double now = event == u'D' ? 0.0 : roundByFormat(MxDataSet()->fieldByName(QStringLiteral("JE"))->asFloat(), cents);
    // Remembering the amount just counted lets the next edit take it back out: typing 120 over 100
    // turns a total of 100 into 100 - 100 + 120 = 120.
    if (event == u'E')
        SetOldValue(QStringLiteral("JE"), now);
    ClientDataSet &header = *ZbDataSet();
    ensureEditing(header);
    Field *total = header.fieldByName(QStringLiteral("JE"));
    // Deleting a 30.5 line from a total of 150.5 gives 150.5 - 30.5 + 0 = 120.
    total->setAsFloat(total->asFloat() - before + now);
}

} // namespace lm::client
