// The document form's commands: new, save, cancel, delete, copy, lines, navigation, audit and
// un-audit, column settings, the price dialog, the item picker and the tools.
#include "client/data/ui/DataUiFunctions.h"
#include "client/documents/form/TfrmComDj.h"

#include "client/data/AppContext.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/TData.h"
#include "client/documents/form/DocumentFormTools.h"
#include "client/documents/form/DocumentTransactions.h"
#include "client/documents/form/ItemPicker.h"
#include "client/documents/form/TFrmSelectPrice.h"
#include "client/documents/form/TfrmTableColumnsEdit.h"
#include "client/reports/sheet/DocumentSheet.h"
#include "client/tools/FrmWnl.h"
#include "platform/core/Errors.h"
#include "platform/core/Value.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/RequiredFieldCheck.h"
#include "platform/widgets/WaitCursor.h"

#include <QAction>
#include <QScopedValueRollback>

namespace lm::client {

using widgets::MessageButton;
using widgets::MessageIcon;

namespace {

// Header field holding the audit level; 0 means unaudited, and the audit and un-audit actions
// compare it with m_auditLevels.
const QString kUFlag = QStringLiteral("uFlag");

// The default button is No, so only an explicit Yes returns true.
bool askYesNo(const QString &text, const QString &title)
{
    return widgets::messageBox(text, title, MessageIcon::Question, MessageButton::Yes | MessageButton::No,
                               MessageButton::No)
        == MessageButton::Yes;
}

// A row's data values by field name, to copy into another row.
QList<QPair<QString, QVariant>> dataValues(const ClientDataSet &dataSet)
{
    QList<QPair<QString, QVariant>> values;
    // Only FieldKind::Data fields are taken, so fields of any other kind are not carried into the
    // copy.
    for (const Field *field : dataSet.fields())
        if (field->kind() == FieldKind::Data)
            values.append({field->fieldName(), field->value()});
    return values;
}

} // namespace

// The number depends on the header's RQ value read as a string, so RQ must be set before this is
// called; the lookup runs on Data().Tmp().
QString TfrmComDj::NextNumber(const QString &prefix, const QString &counterKey) const
{
    return NextBillNo(prefix, m_zb->fieldByName(QStringLiteral("RQ"))->asString(), counterKey, Data().Tmp());
}

// Returns the configured default warehouse only if its ID is found in the "Ck" data set, and
// otherwise 0.
qint32 TfrmComDj::DefaultWarehouse() const
{
    const qint32 id = appContext().DefaultWarehouseId;
    ClientDataSet &warehouses = Data().dataSet(QStringLiteral("Ck"));
    // With no default configured, this returns before "Ck" is opened, so no lookup runs.
    if (id == 0)
        return 0;
    if (!warehouses.isActive())
        warehouses.open();
    return warehouses.lookup(QStringLiteral("ID"), id, QStringLiteral("ID")).isNull() ? 0 : id;
}

DocumentData TfrmComDj::document() const
{
    // Built fresh on each call, so save, delete and audit each work from the header and lines as
    // they are at that moment.
    return {*m_zb, *m_mx, headerTable(), strMxDetailTables};
}

// ---- New, save, cancel, delete

bool TfrmComDj::SaveQuery()
{
    // True means the caller may go on: after Yes with a save that cleared FCanSave, or after No
    // discards the changes. Cancel, or a save that left FCanSave set, returns false.
    const MessageButton answer =
        widgets::messageBox(QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    if (answer == MessageButton::Yes) {
        aSaveExecute();
        return !FCanSave;
    }
    if (answer == MessageButton::No) {
        aCancelExecute();
        return true;
    }
    return false;
}

void TfrmComDj::aNewExecute()
{
    // Refused without a header data set or when aNew is in m_unusable; an unsaved new document is
    // first offered for saving, and Cancel stops here.
    if (!m_zb || m_unusable.contains(aNew))
        return;
    if (FCanSave && m_zb->isInserting() && !SaveQuery())
        return;
    m_zb->append();
    const QString caption = windowTitle();
    // Documents whose caption names 销售收款单 or 采购付款单 start with no line; every other kind starts
    // with one empty line to fill.
    if (!caption.contains(QStringLiteral("销售收款单")) && !caption.contains(QStringLiteral("采购付款单")))
        m_mx->append();
    // "A" marks an added document; aSaveExecute turns it into "M" after the first successful save.
    FEditMode = QStringLiteral("A");
    enterNewDocumentState();
}

void TfrmComDj::postOrDropLine()
{
    // A line being inserted is kept only when every field named in strMxMustFields has been
    // entered; otherwise it is cancelled, so a half-filled trailing line is neither written nor
    // blocks the save. An edited existing line is posted as it is.
    if (m_mx->isInserting()) {
        bool filled = true;
        for (const Field *field : m_mx->fields())
            if (listed(strMxMustFields, field->fieldName()) && widgets::isNotEntered(*field))
                filled = false;
        if (filled)
            m_mx->post();
        else
            m_mx->cancel();
    } else if (m_mx->isEditing()) {
        m_mx->post();
    }
}

void TfrmComDj::aSaveExecute()
{
    if (!m_zb || !m_mx)
        return;
    // FSaving stays true only for this call and is restored on every return or throw.
    QScopedValueRollback<bool> saving(FSaving, true);
    widgets::WaitCursor wait;
    // The open grid editor is committed first so the value being typed reaches the line before it
    // is posted.
    DBGrid1->commitEditor();
    postOrDropLine();
    // Checked after postOrDropLine, so a document whose only line was an incomplete new one counts
    // as empty.
    if (m_mx->isEmpty()) {
        widgets::showMessage(QStringLiteral("单据明细为空，不能保存！"));
        return;
    }
    if (m_zb->isEditing())
        m_zb->post();
    const QString number = m_zb->fieldByName(QStringLiteral("DJBH"))->asString();
    // The header ID is derived from the bill number and rewritten when it differs, so the stored
    // ID follows DJBH; an empty number throws DataError.
    const int id = number.isEmpty() ? 0 : billNoId(number);
    if (number.isEmpty())
        throw DataError(QStringLiteral("单号格式错误！"));
    if (m_zb->fieldByName(QStringLiteral("ID"))->asInteger() != id) {
        m_zb->edit();
        m_zb->fieldByName(QStringLiteral("ID"))->setAsInteger(id);
        m_zb->post();
    }
    // Line checks run before the header values are copied onto the lines; a false result (a line
    // with no item code) ends the save before anything is written.
    if (!MxBeforeApplyUpdates_RefeSequence())
        return;
    MxBeforeApplyUpdates();

    DocumentData written = document();
    // SaveStatements are passed with the document so the service writes them in the same call.
    written.alsoSaved = SaveStatements();
    const DocumentWrite saved = saveDocument(Data().service(), written);
    // A refusal of the lines gets the detail-table message, and any other refusal gets the
    // header-table message.
    if (!saved.done()) {
        const QString what = saved.refused == DocumentWrite::Refused::Lines ? QStringLiteral("明细表保存失败！")
                                                                            : QStringLiteral("主表保存失败！");
        widgets::showMessage(what + u'\n' + saved.message);
        return;
    }
    SetCanSave(false);
    // After the first save, an added ("A") or "I" document becomes "M", so later saves treat it as
    // an existing one.
    if (FEditMode == QLatin1String("A") || FEditMode == QLatin1String("I"))
        FEditMode = QStringLiteral("M");
    SetButton();
    SetAuditButton();
    aUnAudit->setEnabled(false);
    aRefer->setEnabled(true);
}

bool TfrmComDj::MxBeforeApplyUpdates_RefeSequence()
{
    // The current line is remembered and restored after the walk, but only if its bookmark is
    // still valid.
    const Bookmark current = m_mx->bookmark();
    const Field *code = m_mx->findField(QStringLiteral("aBH"));
    Field *number = strMxSeqField.isEmpty() ? nullptr : m_mx->findField(strMxSeqField);
    const Field *lineAmount = m_mx->findField(QStringLiteral("JE"));
    const Field *lineTaxed = m_mx->findField(QStringLiteral("cJE"));
    double total = 0;
    int n = 0;
    m_mx->disableControls();
    try {
        for (m_mx->first(); !m_mx->eof(); m_mx->next()) {
            ++n;
            // Lines are counted from 1 as the user sees them; for example, an empty aBH on the
            // third line stops with 第3行.
            if (code && code->asString().isEmpty()) {
                m_mx->enableControls();
                widgets::showMessage(QStringLiteral("明细的第%1行货品编号为空，不能保存！").arg(n));
                return false;
            }
            if (number && number->asInteger() != n) {
                m_mx->edit();
                number->setAsInteger(n);
                m_mx->post();
            }
            if (lineTaxed)
                total += lineTaxed->asFloat();
            if (lineAmount)
                total += lineAmount->asFloat();
        }
        if (!current.isNull() && m_mx->bookmarkValid(current))
            m_mx->gotoBookmark(current);
    } catch (...) {
        // Controls are re-enabled before rethrowing so an exception does not leave the grid
        // frozen.
        m_mx->enableControls();
        throw;
    }
    m_mx->enableControls();
    // The header shows what its lines add up to, 0 included.
    if (lineAmount || lineTaxed) {
        const double rounded = RoundTo(total, 2);
        for (const char *name : {"JE", "cJE"}) {
            Field *headerAmount = m_zb->findField(QLatin1String(name));
            // Only header fields of Data kind whose value differs from the rounded total are
            // edited, so an unchanged header is posted only when needed.
            if (!headerAmount || headerAmount->kind() != FieldKind::Data || headerAmount->asFloat() == rounded)
                continue;
            m_zb->edit();
            headerAmount->setAsFloat(rounded);
        }
        if (m_zb->isEditing())
            m_zb->post();
    }
    return true;
}

void TfrmComDj::MxBeforeApplyUpdates()
{
    QList<QPair<Field *, Field *>> pairs;
    // strZbToMxFields is a ';'-separated list of "header,line" pairs, e.g. "A,B;C,D" copies header
    // A into line field B. Items without exactly two names, or naming a missing field, are
    // skipped.
    for (const QString &item : strZbToMxFields.split(u';', Qt::SkipEmptyParts)) {
        const QStringList names = item.split(u',');
        if (names.size() != 2)
            continue;
        Field *header = m_zb->findField(names[0].trimmed());
        Field *line = m_mx->findField(names[1].trimmed());
        if (header && line)
            pairs.append(qMakePair(header, line));
    }
    if (pairs.isEmpty())
        return;
    const Bookmark current = m_mx->bookmark();
    QScopedValueRollback<bool> quiet(m_quiet, true);
    m_mx->disableControls();
    try {
        for (m_mx->first(); !m_mx->eof(); m_mx->next()) {
            // Only values that differ are written, and each line is posted once after all its
            // pairs are checked.
            for (const auto &[header, line] : std::as_const(pairs)) {
                if (line->value() == header->value())
                    continue;
                m_mx->edit();
                line->setValue(header->value());
            }
            if (m_mx->isEditing())
                m_mx->post();
        }
        if (!current.isNull() && m_mx->bookmarkValid(current))
            m_mx->gotoBookmark(current);
    } catch (...) {
        m_mx->enableControls();
        throw;
    }
    m_mx->enableControls();
}

void TfrmComDj::aCancelExecute()
{
    if (!m_zb || !m_mx)
        return;
    // The grid goes back to column 0 before the editor and the pending updates are discarded.
    DBGrid1->selectColumn(0);
    {
        // m_suspendScrollQuery is held true while pending updates of both data sets are dropped,
        // and is reset when this block ends, before SetCanSave runs.
        QScopedValueRollback<bool> suspended(m_suspendScrollQuery, true);
        DBGrid1->discardEditor();
        m_mx->cancelUpdates();
        m_zb->cancelUpdates();
    }
    SetCanSave(false);
    // Audit, un-audit and delete follow m_rights when it is set; delete also requires aDel to be
    // usable.
    if (m_rights) {
        aAudit->setEnabled(m_rights->Auditing);
        aUnAudit->setEnabled(m_rights->UnAudit);
        aDel->setEnabled(m_rights->Delete && usable(aDel));
    }
    lineButtonRule();
    SetModify(false);
    // IniRecord reopens the lines so the grid shows the stored lines of the current header.
    IniRecord();
    SetButton();
    SetAuditButton();
}

void TfrmComDj::aDelExecute()
{
    // Nothing to delete when the header is empty and not being inserted.
    if (!m_zb || m_unusable.contains(aDel) || (m_zb->isEmpty() && !m_zb->isInserting()))
        return;
    // Any uFlag above 0 counts as audited, and such documents are refused before the user is
    // asked.
    if (m_zb->fieldByName(kUFlag)->asInteger() > 0) {
        widgets::showMessage(QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
        return;
    }
    if (!askYesNo(QStringLiteral("确定要删除此张单吗?"), QStringLiteral("资料删除")))
        return;
    // An unsaved new document is removed by cancelling it; nothing is sent to the service.
    if (m_zb->isInserting()) {
        aCancelExecute();
        return;
    }
    SetCanSave(false);
    widgets::WaitCursor wait;
    const DocumentWrite deleted = deleteDocument(Data().service(), document());
    // An audited refusal from the service gets the same message as the local check.
    if (deleted.refused == DocumentWrite::Refused::Audited)
        widgets::showMessage(QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
    else if (!deleted.done())
        widgets::showMessage(QStringLiteral("删除单据失败！\n") + deleted.message);
    // Lines are reloaded and buttons reset whatever the outcome.
    IniRecord();
    SetButton();
    SetAuditButton();
}

// ---- Lines

void TfrmComDj::aInsertExecute()
{
    if (!m_mx || !aInsert->isEnabled())
        return;
    DBGrid1->commitEditor();
    m_mx->append();
    aInsert->setEnabled(true);
    aDelete->setEnabled(true);
    // The new line gets focus at its first visible, editable column.
    DBGrid1->selectColumn(firstWritableColumn());
    DBGrid1->setFocus();
}

void TfrmComDj::aDeleteExecute()
{
    // Needs a current line, or one being inserted, to delete.
    if (!m_mx || !aDelete->isEnabled() || (m_mx->isEmpty() && !m_mx->isInserting()))
        return;
    if (!askYesNo(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除")))
        return;
    DBGrid1->commitEditor();
    m_mx->deleteRecord();
}

int TfrmComDj::firstWritableColumn() const
{
    const widgets::DataSetModel *model = DBGrid1->dataSetModel();
    // The first column that is visible and editable in the model wins; 0 is the fallback when none
    // qualifies.
    for (int column = 0; column < model->columnCount(); ++column)
        if (!DBGrid1->isColumnHidden(column) && model->canEdit(column))
            return column;
    return 0;
}

// Enter in the grid moves to the next writable column, and from the last one to the first
// writable column of the next line, appending a line at the end.
bool TfrmComDj::gridEnter()
{
    DBGrid1->commitEditor();
    const widgets::DataSetModel *model = DBGrid1->dataSetModel();
    // Searches only the columns to the right of the selected one, skipping hidden and read-only
    // ones.
    for (int column = DBGrid1->selectedColumn() + 1; column < model->columnCount(); ++column) {
        if (!DBGrid1->isColumnHidden(column) && model->canEdit(column)) {
            DBGrid1->selectColumn(column);
            return true;
        }
    }
    const bool atEnd = m_mx->isInserting() || m_mx->recNo() >= m_mx->recordCount();
    if (atEnd) {
        // With inserting disabled, Enter past the last column of the last line leaves the
        // selection where it is.
        if (!aInsert->isEnabled())
            return true;
        m_mx->append();
    } else {
        m_mx->next();
    }
    DBGrid1->selectColumn(firstWritableColumn());
    return true;
}

// ---- Navigation

void TfrmComDj::aFirstExecute()
{
    // FBrowseLocked blocks header navigation; SetButton refreshes the buttons for the new
    // position.
    if (FBrowseLocked || !m_zb)
        return;
    m_zb->first();
    SetButton();
}

void TfrmComDj::aPriorExecute()
{
    if (FBrowseLocked || !m_zb)
        return;
    m_zb->prior();
    SetButton();
}

void TfrmComDj::aNextExecute()
{
    if (FBrowseLocked || !m_zb)
        return;
    m_zb->next();
    SetButton();
}

void TfrmComDj::IniRecord()
{
    if (!m_mx)
        return;
    widgets::WaitCursor wait;
    try {
        // Closing and reopening reloads the lines for the current header; on DataError the message
        // is shown and the relabelling and layout steps are skipped.
        m_mx->close();
        m_mx->open();
    } catch (const DataError &e) {
        widgets::showMessage(QStringLiteral("打开明细表错误：") + e.message());
        return;
    }
    labelFields(*m_mx, mxLabels());
    // Header titles refresh across all columns; std::max keeps the range at 0..0 when the model
    // has no columns.
    emit DBGrid1->dataSetModel()->headerDataChanged(Qt::Horizontal, 0, std::max(DBGrid1->dataSetModel()->columnCount() - 1, 0));
    m_mx->first();
    applyColumnLayout();
    DBGrid1->selectColumn(firstWritableColumn());
    SetButton();
}

QList<QPair<QString, QString>> TfrmComDj::mxLabels() const
{
    QList<QPair<QString, QString>> labels;
    // Pairs each field with its title in MxColumns order.
    for (const MxColumn &column : MxColumns)
        labels.append(qMakePair(column.field, column.title));
    return labels;
}

// ---- Audit

void TfrmComDj::aAuditExecute()
{
    // Audit needs a saved header with no pending changes; while FCanSave is set, nothing happens.
    if (!m_zb || m_zb->isEmpty() || m_zb->isInserting() || FCanSave)
        return;
    const qint64 level = m_zb->fieldByName(kUFlag)->asInteger();
    // uFlag counts completed audit steps. With m_auditLevels 2, level 0 steps to 1, 1 steps to 2,
    // and 2 is reported as already audited.
    if (level >= m_auditLevels) {
        widgets::showMessage(QStringLiteral("本单据已经审核"));
        return;
    }
    if (!askYesNo(QStringLiteral("确定要审核此单据吗?"), QStringLiteral("审核单据")))
        return;
    auditStep(level, level + 1);
}

void TfrmComDj::aUnAuditExecute()
{
    if (!m_zb || m_zb->isEmpty() || m_zb->isInserting() || FCanSave)
        return;
    const qint64 level = m_zb->fieldByName(kUFlag)->asInteger();
    if (level == 0) {
        widgets::showMessage(QStringLiteral("本单据已经反审！"));
        return;
    }
    if (!askYesNo(QStringLiteral("确定要反审此单据吗?"), QStringLiteral("反审单据")))
        return;
    // Un-audit always returns straight to level 0, whatever the current level.
    auditStep(level, 0);
}

void TfrmComDj::auditStep(qint64 from, qint64 to)
{
    widgets::WaitCursor wait;
    const AuditStep step{from, to, m_auditLevels, windowTitle() == QLatin1String("盘点单")};
    const DocumentWrite audited = auditDocument(Data().service(), document(), step);
    // Buttons are refreshed before the outcome is shown, whether or not the write succeeded.
    SetButton();
    SetCanSave(false);
    SetAuditButton();
    if (!audited.done())
        widgets::showMessage(QStringLiteral("主表保存出错！\n") + audited.message);
}

// ---- Copy

void TfrmComDj::Menu_CopyBillClick()
{
    if (!m_zb || !m_mx || m_zb->isEmpty())
        return;
    if (m_zb->isInserting()) {
        widgets::showMessage(QStringLiteral("单据处于插入状态，不能复制！"));
        return;
    }
    widgets::WaitCursor wait;
    // Header values and every line are captured before aNewExecute, because appending the new
    // header changes what the data sets hold; fetchAll makes sure lines not yet fetched are
    // included.
    const QList<QPair<QString, QVariant>> header = dataValues(*m_zb);
    QList<QList<QPair<QString, QVariant>>> lines;
    m_mx->fetchAll();
    for (m_mx->first(); !m_mx->eof(); m_mx->next())
        lines.append(dataValues(*m_mx));

    aNewExecute();
    // aNewExecute may stop at its save question; then nothing is copied.
    if (!m_zb->isInserting())
        return;
    QScopedValueRollback<bool> quiet(m_quiet, true);
    // The date, number, audit level and ID keep the new document's values, and uFlag is set to 0.
    static const QStringList ownHeader = {QStringLiteral("RQ"), QStringLiteral("DJBH"), QStringLiteral("uFlag"),
                                          QStringLiteral("ID")};
    for (const auto &[name, value] : header)
        if (!ownHeader.contains(name, Qt::CaseInsensitive))
            m_zb->fieldByName(name)->setValue(value);
    m_zb->fieldByName(QStringLiteral("uFlag"))->setAsInteger(0);
    const QVariant number = m_zb->fieldByName(QStringLiteral("DJBH"))->value();
    // The empty line from aNewExecute is dropped so the copies are not preceded by a blank line.
    if (m_mx->isInserting())
        m_mx->cancel();
    // SRCNO and SRCSEQ are left out of each copied line, and each line's DJBH takes the new
    // document's number.
    static const QStringList sourceReferences = {QStringLiteral("SRCNO"), QStringLiteral("SRCSEQ")};
    for (const QList<QPair<QString, QVariant>> &line : std::as_const(lines)) {
        m_mx->append();
        for (const auto &[name, value] : line) {
            if (sourceReferences.contains(name, Qt::CaseInsensitive))
                continue;
            m_mx->fieldByName(name)->setValue(name.compare(QLatin1String("DJBH"), Qt::CaseInsensitive) == 0 ? number
                                                                                                              : value);
        }
        m_mx->post();
    }
    m_mx->first();
    // The copy stays unsaved until the user saves; this enables the save.
    SetCanSave(true);
}

// ---- Column settings, price, item picker

void TfrmComDj::aFormatExecute()
{
    // FObjectName is the key the column settings are stored under; without it there is nothing to
    // edit.
    if (FObjectName.isEmpty())
        return;
    editTableColumns(this, FObjectName, gridColumns());
}

void TfrmComDj::DBGrid1EditButtonClick(Field *field)
{
    if (!field || !m_mx)
        return;
    // Field names are compared case-insensitively; the edit button of any field other than aBH or
    // DJ does nothing.
    if (field->fieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0)
        openItemPicker();
    else if (field->fieldName().compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0)
        openPriceDialog();
}

void TfrmComDj::openItemPicker()
{
    if (!DBGrid1->isEditable())
        return;
    const ItemPicker &picker = itemPicker();
    // An empty picker shows the not-yet-available notice instead.
    if (!picker) {
        ShowNotYetAvailable();
        return;
    }
    static const QStringList productForms = {QStringLiteral("TfrmSalOunt"), QStringLiteral("TfrmSalIn"),
                                             QStringLiteral("TfrmProductIn")};
    static const QStringList defaultForms = {QStringLiteral("TFrmpd"), QStringLiteral("TfrmQtkcbd"),
                                             QStringLiteral("TfrmPurIn"), QStringLiteral("TfrmPurOut"),
                                             QStringLiteral("TfrmStockdb")};
    DBGrid1->commitEditor();
    DocumentItemPick request;
    request.lines = m_mx;
    const QString name = formClassName();
    // The form's class chooses the catalogue: the three product forms ask for products, the listed
    // default forms ask for neither, and any other form asks for materials. For example, TfrmPurIn
    // sends products false and materials false.
    request.products = productForms.contains(name);
    request.materials = !request.products && !defaultForms.contains(name);
    // The current aBH text seeds the picker's search.
    request.searchText = m_mx->fieldByName(QStringLiteral("aBH"))->asString();
    picker(this, request);
}

void TfrmComDj::openPriceDialog()
{
    if (!DBGrid1->isEditable())
        return;
    DBGrid1->commitEditor();
    const QString code = m_mx->fieldByName(QStringLiteral("aBH"))->asString();
    Field *price = m_mx->fieldByName(QStringLiteral("DJ"));
    // The dialog starts from the price text shown, and returns nothing when the user cancels.
    const std::optional<QString> chosen = selectPrice(this, code, price->text());
    if (!chosen)
        return;
    // The chosen price is written only if m_mxSource->edit() reports the line as editable.
    if (m_mxSource->edit())
        price->setText(*chosen);
}

// ---- Tools, print, export, exit

void TfrmComDj::aCalendarExecute()
{
    showMonthCalendar(this);
}

void TfrmComDj::aCalculatorExecute()
{
    widgets::desktop().startCalculator();
}

void TfrmComDj::aPreviewExecute()
{
    close();
}

// The sheet of "打印" and "导出Excel": the title bar's date and number and the header panel's
// fields (the caption is the sheet's title), the lines and their totals.
static DocumentSheetSource sheetSource(TfrmComDj &form)
{
    return {{form.findChild<QWidget *>(QStringLiteral("PanelTitle")), form.Panel1},
            {QStringLiteral("pStatus"), QStringLiteral("Label1")},
            form.DBGrid1,
            form.windowTitle()};
}

void TfrmComDj::aPrintExecute()
{
    // Printing and export both need an open, non-empty line set.
    if (m_mx && m_mx->isActive() && !m_mx->isEmpty())
        printDocumentSheet(sheetSource(*this), this);
}

void TfrmComDj::Menu_ExportExcelClick()
{
    if (m_mx && m_mx->isActive() && !m_mx->isEmpty())
        exportDocumentSheet(sheetSource(*this), this);
}

void TfrmComDj::aExitExecute()
{
    close();
}

} // namespace lm::client
