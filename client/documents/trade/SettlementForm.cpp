/*
 * Builds a payment or receipt form from a Setup. The constructor binds the partner, payment
 * method, account and four amount edits to the header data source. It also adds settlement and
 * view commands to the toolbar and hides insert and delete. Leaving an amount edit writes its
 * typed text and runs the amount rule for that field. Saving requires a payment method, an account
 * and a nonzero settlement amount, then spreads that amount over the lines before the base save.
 */
#include "client/documents/trade/SettlementForm.h"

#include "client/basedata/references/ReferDialogs.h"
#include "client/data/TData.h"
#include "client/documents/form/DocumentFormTools.h"
#include "client/reports/rpt/DrillDown.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Messages.h"

#include <QAction>

namespace lm::client {

SettlementForm::SettlementForm(const Setup &setup, QWidget *parent)
    : TfrmComDj(parent)
    , m_setup(setup)
{
    setObjectName(setup.objectName);
    setWindowTitle(setup.caption);
    DataSource *header = &Data().dataSource(setup.headerDataSet);
    // The pointer from toLatin1().constData() is valid only until the end of this statement.
    m_partnerEdit = boundControl<widgets::DbButtonEdit>(setup.partnerEditName, header,
                                                        setup.partner.nameField.toLatin1().constData());
    cbSFKFS = boundLookup("cbSFKFS", "Sfkfs", header, "SFKFSID");
    cbZH = boundLookup("cbZH", "Zh", header, "ZHID");
    edtYFJE = boundControl<widgets::DbEdit>("edtYFJE", header, "YFJE");
    edtFKJE = boundControl<widgets::DbEdit>("edtFKJE", header, "FKJE");
    edtZK = boundControl<widgets::DbEdit>("edtZK", header, "ZK");
    edtZKJE = boundControl<widgets::DbEdit>("edtZKJE", header, "ZKJE");
    addHeaderField(0, 0, setup.partnerLabel, m_partnerEdit);
    addHeaderField(0, 1, QStringLiteral("结算方式"), cbSFKFS);
    addHeaderField(0, 2, QStringLiteral("付款账户"), cbZH);
    addHeaderField(1, 0, QStringLiteral("结算金额"), edtYFJE);
    addHeaderField(1, 1, setup.paidLabel, edtFKJE);
    addHeaderField(2, 0, QStringLiteral("折扣率%"), edtZK);
    addHeaderField(2, 1, QStringLiteral("折扣额"), edtZKJE);
    // Each edit is paired with its field name so that one lambda per edit can report which field
    // was left.
    const QList<std::pair<widgets::DbEdit *, QString>> amounts = {
        {edtYFJE, QStringLiteral("YFJE")}, {edtFKJE, QStringLiteral("FKJE")}, {edtZK, QStringLiteral("ZK")},
        {edtZKJE, QStringLiteral("ZKJE")}};
    for (const auto &[edit, fieldName] : amounts) {
        acceptAmountKeysOnly(edit);
        // Qt emits editingFinished on Enter or on loss of focus. The name is captured by value for
        // each connection.
        on(edit, &QLineEdit::editingFinished, [this, name = fieldName] { amountLeft(name); });
    }
    on(m_partnerEdit, &widgets::DbButtonEdit::buttonClicked,
       [this] { pickPartnerInto(this, m_partnerEdit, m_setup.partner, *ZbDataSet()); });

    // formCommand scopes the shortcut to this form and its children and puts the command before
    // Exit on the toolbar.
    aZdfk = formCommand(this, setup.settleName, setup.settleText, QKeySequence(Qt::CTRL | Qt::Key_L));
    on(aZdfk, &QAction::triggered, [this] { aZdfkExecute(); });
    m_view = formCommand(this, setup.viewName, setup.viewText, QKeySequence(Qt::CTRL | Qt::Key_H));
    on(m_view, &QAction::triggered, [this] { viewDocument(); });
    // Lines come from 选择单据 only.
    aInsert->setVisible(false);
    aDelete->setVisible(false);
}

void SettlementForm::FormShow()
{
    refreshLists({"Sfkfs", "Zh"});
    setDataSources(&Data().dataSource(m_setup.headerDataSet), &Data().dataSource(m_setup.lineDataSet));
    FObjectName = m_setup.rightsObject;
    strMxDetailTables = m_setup.lineTable;
    // Only the header ID (as ZBID) and the date are copied to lines, with no warehouse or number.
    strZbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ");
    strZbMustFields = m_setup.mustFields;
    // No line field is required, because lines come from the dialog.
    strMxMustFields = QString();
    strAutoPickFields = m_setup.autoPickFields;
    strMxSeqField = QStringLiteral("HH");
    FNewIDByMax = true;
    MxColumns = m_setup.columns;
    ZbLabels = {{m_setup.partner.nameField, m_setup.partnerTitle},
                {QStringLiteral("SFKFSID"), QStringLiteral("结算方式")},
                {QStringLiteral("ZHID"), QStringLiteral("付款账户")}};
    // The read-only columns come from the setup, so each kind of settlement sets its own.
    for (const QString &column : m_setup.readOnlyColumns)
        DBGrid1->setColumnReadOnly(column);
    TfrmComDj::FormShow();
}

void SettlementForm::IniRecord()
{
    MxDataSet()->setCommandText((*m_setup.lines)(currentHeaderId()));
    TfrmComDj::IniRecord();
}

void SettlementForm::ZbOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComDj::ZbOnNewRecord(dataSet);
    dataSet.fieldByName(QStringLiteral("RQ"))->setAsString(Data().serverDate());
    dataSet.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
    dataSet.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
    // The discount rate starts at 100, a percentage according to the 折扣率% caption.
    dataSet.fieldByName(QStringLiteral("ZK"))->setAsInteger(100);
    setOperator(dataSet);
    dataSet.fieldByName(QStringLiteral("SYJY"))->setAsBoolean(false);
    dataSet.fieldByName(QStringLiteral("DJBH"))->setAsString(NextNumber(m_setup.prefix, m_setup.lineTable));
}

void SettlementForm::amountLeft(const QString &fieldName)
{
    ClientDataSet &header = *ZbDataSet();
    // A read-only header, a header with no row, or a positive uFlag leaves the stored amounts
    // untouched.
    if (header.isReadOnly() || !headerHasRow(header) || header.fieldByName(QStringLiteral("uFlag"))->asInteger() > 0)
        return;
    // The text just typed into the field left is its value.
    for (widgets::DbEdit *edit : {edtYFJE, edtFKJE, edtZK, edtZKJE})
        if (edit->fieldLink()->dataField() == fieldName && edit->isModified())
            edit->fieldLink()->write();
    applySettlementRule(header, fieldName);
}

void SettlementForm::aZdfkExecute()
{
    // Uses the edit's current text rather than the field, so an amount still being typed counts.
    distributeSettlement(*MxDataSet(), typedAmount(edtYFJE->text()), m_setup.openField);
}

void SettlementForm::aSaveExecute()
{
    ClientDataSet &header = *ZbDataSet();
    if (header.isActive() && headerHasRow(header)) {
        // The checks run in order, and the first one that fails shows its message and stops the
        // save.
        if (header.fieldByName(QStringLiteral("SFKFSID"))->asInteger() == 0) {
            widgets::showMessage(QStringLiteral("结算方式不能为空！"));
            return;
        }
        if (header.fieldByName(QStringLiteral("ZHID"))->asInteger() == 0) {
            widgets::showMessage(m_setup.accountMissing);
            return;
        }
        if (typedAmount(edtYFJE->text()) == 0) {
            widgets::messageBox(QStringLiteral("结算金额不能为零!"), QStringLiteral("录入错误"), widgets::MessageIcon::Warning);
            edtYFJE->setFocus();
            return;
        }
        // Moving focus away from an amount edit that has it emits editingFinished, so that field's
        // rules run before the distribution.
        m_partnerEdit->setFocus();
        // The amount is redistributed on every save of a row, not only when the command is used.
        aZdfkExecute();
    }
    TfrmComDj::aSaveExecute();
}

void SettlementForm::aReferExecute()
{
    ClientDataSet &header = *ZbDataSet();
    // A partner with an empty name stops the dialog and puts focus on the partner edit.
    if (!partnerChosen(m_setup.partner, header, m_partnerEdit))
        return;
    // partnerIdList wraps the id in parentheses, so id 42 becomes "(42)".
    ShowSettlementDialog(this, m_setup.referMode, partnerIdList(m_setup.partner, header),
                         header.fieldByName(m_setup.partner.nameField)->asString(), *MxDataSet());
}

void SettlementForm::viewDocument()
{
    ClientDataSet &lines = *MxDataSet();
    // An inactive or empty line set does nothing.
    if (!lines.isActive() || lines.isEmpty())
        return;
    // The prefix test ignores case. With returnPrefix CT, a line numbered ct0012 opens returnKind,
    // and any other line opens documentKind, using the line's DDID.
    const bool isReturn = lines.fieldByName(QStringLiteral("SRCNO"))->asString().startsWith(m_setup.returnPrefix,
                                                                                             Qt::CaseInsensitive);
    OpenBillByType(isReturn ? m_setup.returnKind : m_setup.documentKind, lines.fieldByName(QStringLiteral("DDID"))->value(),
                   this);
}

} // namespace lm::client
