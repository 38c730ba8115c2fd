#pragma once

#include "client/security/rights/TSystemFunctionRight.h"
#include "platform/dataset/DataSetEvents.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/Form.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QVariant>

#include <optional>

class QAction;
class QGridLayout;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace lm {
class ClientDataSet;
class DataSource;
class Field;
namespace widgets {
class DbDateEdit;
class DbEdit;
class DbGrid;
} // namespace widgets
} // namespace lm

namespace lm::client {

struct DocumentData;

// The common document form: one document's header (a row of a header table, edited in fields
// above) and its lines (rows of the line table linked by ZBID = header ID, numbered by HH,
// edited in the grid DBGrid1 below). New, copy, save, cancel, delete, line entry, required
// fields, renumbering and totals, header-to-line copying, numbering, buttons and rights,
// audit and un-audit with stock-ledger posting, column settings and the price dialog are
// done here once; a concrete document form is its configuration plus a few hooks.
//
// A concrete form, in its FormShow override, before calling TfrmComDj::FormShow():
//
//   void TfrmFykz::FormShow()
//   {
//       setDataSources(&Data().dataSource("Fykzzb"), &Data().dataSource("Fykz"));
//       FObjectName = "mnuFykz";              // rights object and column-settings key
//       strMxDetailTables = "FYKZ";           // line table
//       strZbToMxFields = "ID,ZBID; RQ,RQ";   // header field, line field; ...
//       strZbMustFields = "DJBH; RQ; ABH; SFKFSID; ZHID";
//       strMxMustFields = "ABH";              // empty: the first grid column's field
//       strMxSeqField = "HH";
//       FNewIDByMax = true;
//       MxColumns = {{"HH", "序号"}, {"aBH", "编号"}, {"aMC", "费用类别"}, {"JE", "金额"}, {"ZY", "摘要"}};
//       ZbLabels = {{"SFKFSID", "付款方式"}, {"ZHID", "付款账户"}};
//       TfrmComDj::FormShow();
//   }
//
// and places its header controls on Panel1 with addHeaderField(), bound to the header
// source (the data-aware controls of platform/widgets). The header table is the header
// provider's name without its "p" (pFykzzb: FYKZZB). Saving, deleting and auditing each
// write in one server transaction (DocumentTransactions.h); the audit posts to the stock
// ledger by the header table.
//
// Hooks a concrete form overrides (call the base first unless it replaces it):
//   IniRecord()              set the line query of the current header (MxDataSet()->
//                            setCommandText(sql::...(ZbDataSet() ID))), then the base reopens
//                            the lines, labels them from MxColumns and selects a column.
//   ZbOnNewRecord(ds)        the base zeroes every numeric header field; then set defaults:
//                            RQ = Data().serverDate(), CZY = the user name, CKID = DefaultWarehouse(),
//                            DJBH = NextNumber(prefix, counter key) (the number is taken on the
//                            server at once; a cancelled document leaves a gap).
//   MxOnNewRecord(ds)        the base zeroes numbers, sets SL 1 and the line number.
//   sZbDataChange(field), sMxDataChange(field)   a header / line field changed (null: row).
//   TotalField(event, field) running totals; event 'E' a line field changed (field given),
//                            'D' a line deleted or a new line cancelled, 'C' an edited line
//                            cancelled. OldValue()/SetOldValue() read and write the line's
//                            values as they were when its editing began. The base does nothing.
//   MxBeforeApplyUpdates()   the base copies strZbToMxFields into every line before saving.
//   DBGrid1EditButtonClick(field)  a cell button; the base opens the item picker for aBH and
//                            the price dialog for DJ.
//   aReferExecute()          选择单据 (empty in the base); aSaveExecute() may be wrapped.
//   SaveStatements()         statements the save writes in its own transaction after the
//                            lines and header (a follow-up of line values elsewhere).
// Every dataset hook has its virtual (ZbBeforePost, MxBeforePost, ...) and may be extended.
//
// Openers create the form, set FEditMode ("A" new, "M" modify the header row the opener
// positioned, "V" view only, "" browse the opener's rows) and FBrowseLocked (drill-down),
// then exec() it. The header dataset is opened by the form when the opener left it closed.
class TfrmComDj : public widgets::Form
{
    Q_OBJECT

public:
    // A grid column: the line field, its title, and whether it starts visible.
    struct MxColumn
    {
        QString field;
        QString title;
        bool visible = true;
    };

    explicit TfrmComDj(QWidget *parent = nullptr);
    ~TfrmComDj() override;

    // ---- Configuration (set in FormShow before the base FormShow)
    QString FObjectName;        // rights object; key of the column settings
    QString strMxDetailTables;  // line table
    QString strZbToMxFields;    // "ID,ZBID; RQ,RQ": header field, line field pairs
    QString strZbMustFields;    // required header fields, ";"-separated
    QString strMxMustFields;    // required line fields; empty: the first grid column's field
    QString strAutoPickFields;  // header code fields whose empty exit opens their picker
    QString strMxSeqField;      // line-number field ("HH")
    bool FNewIDByMax = false;   // a new header takes its ID (from its number) when first posted
    QList<MxColumn> MxColumns;  // the grid's columns in order; empty: every line field
    QList<QPair<QString, QString>> ZbLabels; // header field labels (required-field messages)

    // ---- Set by the opener before the form is shown
    QString FEditMode;
    bool FBrowseLocked = false;

    // ---- Run-time state
    bool FCanSave = false;      // unsaved changes
    bool FSaving = false;
    bool FMxTracking = false;   // line field changes reach TotalField
    int FVisibleColumns = 0;

    // The two datasets (from the data sources; null before FormShow).
    ClientDataSet *ZbDataSet() const { return m_zb; }
    ClientDataSet *MxDataSet() const { return m_mx; }
    // The ID of the header row the form shows; 0 while the header has no row, so that the
    // lines' query reads none.
    qint64 currentHeaderId() const;
    // The header table: the header provider without its "p", upper-cased.
    QString headerTable() const;
    // The number of audit levels (CompanyInfo.fAuditNum, at least 1): audited means uFlag
    // has reached it.
    qint64 auditLevels() const { return m_auditLevels; }

    // The line values as they were when editing the current line began (numbers 0 for null).
    QVariant OldValue(const QString &fieldName) const;
    void SetOldValue(const QString &fieldName, const QVariant &value);

    // ---- Components (objectName = the name shown here)
    QToolBar *ToolBar1;
    QAction *aPrior, *aNext, *aNew, *aSave, *aCancel, *aDel, *aInsert, *aDelete, *aAudit, *aUnAudit,
        *aFormat, *aRefer, *aPrint, *aExit, *aFirst, *aLast, *aCalculator, *aCalendar, *aCopyBill,
        *aExportExcel, *aAddLine, *aDeleteLine;
    QToolButton *btnOperation;  // "操作": 复制单据, 导出Excel, 选择单据, 万年历(&C)
    QMenu *PopupMenu1;          // the grid's menu: 增加明细(&A), 删除明细(&E)
    QLabel *Label1;             // the caption as a title
    widgets::DbDateEdit *BillDate;   // RQ
    widgets::DbEdit *DBEditBillNo;   // DJBH, always read-only
    QLabel *pStatus;            // 草稿 / 已审核
    QWidget *Panel1;            // the header panel: concrete forms place their fields here
    widgets::DbGrid *DBGrid1;

    // ---- Virtual operations
    virtual void FormCreate();
    virtual void FormShow();
    virtual bool FormCloseQuery();
    virtual void FormClose();
    virtual void sZbStateChange();
    virtual void SetCanSave(bool canSave);
    virtual void sZbDataChange(Field *field) { Q_UNUSED(field) }
    virtual void sMxDataChange(Field *field) { Q_UNUSED(field) }
    virtual void ZbOnNewRecord(ClientDataSet &dataSet);
    virtual void ZbBeforeEdit(ClientDataSet &dataSet);
    virtual void ZbBeforePost(ClientDataSet &dataSet);
    virtual void ZbAfterPost(ClientDataSet &dataSet);
    virtual void ZbBeforeScroll(ClientDataSet &dataSet);
    virtual void ZbAfterScroll(ClientDataSet &dataSet);
    virtual void MxBeforeApplyUpdates();
    virtual void MxBeforeInsert(ClientDataSet &dataSet);
    virtual void MxOnNewRecord(ClientDataSet &dataSet);
    virtual void MxAfterInsert(ClientDataSet &dataSet);
    virtual void MxBeforeEdit(ClientDataSet &dataSet);
    virtual void MxBeforePost(ClientDataSet &dataSet);
    virtual void MxAfterPost(ClientDataSet &dataSet);
    virtual void MxAfterEdit(ClientDataSet &dataSet) { Q_UNUSED(dataSet) }
    virtual void MxBeforeDelete(ClientDataSet &dataSet);
    virtual void MxAfterDelete(ClientDataSet &dataSet);
    virtual void MxBeforeCancel(ClientDataSet &dataSet);
    virtual void MxAfterCancel(ClientDataSet &dataSet);
    virtual void aSaveExecute();
    virtual void aCancelExecute();
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aDelExecute();
    virtual void aInsertExecute();
    virtual void aDeleteExecute();
    virtual void aFirstExecute();
    virtual void aPriorExecute();
    virtual void aNextExecute();
    virtual void aLastExecute() {}
    virtual void aCalendarExecute();
    virtual void aCalculatorExecute();
    virtual void IniRecord();
    // Asks whether to save pending changes: false when the user cancelled the action.
    virtual bool SaveQuery();
    virtual void SetButton();
    virtual void SetAuditButton();
    virtual void SetModify(bool modify);
    virtual void TotalField(QChar event, Field *field) { Q_UNUSED(event) Q_UNUSED(field) }
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual void SetPrintParam() {}
    virtual void DBGrid1EditButtonClick(Field *field);
    // Statements the save writes after the lines and header, in the same transaction (a
    // follow-up of the lines' values elsewhere). The base has none.
    virtual QStringList SaveStatements() { return {}; }

    // ---- Commands that are not overridden
    // Renumbers the lines and totals them into the header JE (and cJE); false (after its
    // message) when a line has no item code.
    bool MxBeforeApplyUpdates_RefeSequence();
    void aAuditExecute();
    void aUnAuditExecute();
    virtual void aReferExecute() {}
    void aFormatExecute();
    void Menu_CopyBillClick();
    void Menu_ExportExcelClick();

protected:
    // The header and line data sources (set in FormShow before the base FormShow).
    void setDataSources(DataSource *header, DataSource *lines);
    DataSource *zbSource() const { return m_zbSource; }
    DataSource *mxSource() const { return m_mxSource; }

    // Places a labelled header control on Panel1 (grid row, column pair).
    void addHeaderField(int row, int column, const QString &label, QWidget *control, int columnSpan = 1);

    // The next number for a prefix and counter key, dated by the header's RQ.
    QString NextNumber(const QString &prefix, const QString &counterKey) const;
    // The user's default warehouse (AppContext.DefaultWarehouseId) when the user's department
    // scope holds it (the warehouse list Ck, which the main window limits to the scope); 0
    // otherwise, so a new document never starts in a warehouse the user may not see.
    qint32 DefaultWarehouse() const;

    bool formKeyPress(QKeyEvent *event) override;
    void formShow() override;
    bool formCloseQuery() override { return FormCloseQuery(); }
    void formClose(int result) override;

private:
    struct ColumnSetting
    {
        QString title;
        int width = 0;
        bool show = true;
    };

    void buildLayout();
    QAction *action(const QString &name, const QString &text, const QKeySequence &key, void (TfrmComDj::*slot)());
    QString formClassName() const;
    DocumentData document() const;
    void installHooks();
    void removeHooks();
    void releaseDataSets();
    void normaliseLists();
    void installAutoPick();
    void openItemList();
    void loadColumnSettings();
    void applyColumnLayout();
    void applyColumnRules();
    QList<QPair<QString, int>> gridColumns() const;
    QList<QPair<QString, QString>> mxLabels() const;
    void captureOldValues();
    void normaliseNumbers(ClientDataSet &dataSet) const;
    void postOrDropLine();
    void enterNewDocumentState();
    void lineButtonRule();
    bool usable(const QAction *act) const;
    int firstWritableColumn() const;
    bool gridEnter();
    void auditStep(qint64 from, qint64 to);
    void openItemPicker();
    void openPriceDialog();
    // Membership in a normalised list: the upper-cased name followed by ";".
    static bool listed(const QString &list, const QString &fieldName);
    static void labelFields(ClientDataSet &dataSet, const QList<QPair<QString, QString>> &labels);

    ClientDataSet *m_zb = nullptr;
    ClientDataSet *m_mx = nullptr;
    DataSource *m_zbSource = nullptr;
    DataSource *m_mxSource = nullptr;
    QGridLayout *m_headerLayout;
    std::optional<rights::TSystemFunctionRight> m_rights;   // this window's object, loaded at show
    qint64 m_auditLevels = 1;
    DataSetEvents m_zbHooks;         // the datasets' and sources' own hooks, given back on close
    DataSetEvents m_mxHooks;
    DataSourceEvents m_zbSourceHooks;
    DataSourceEvents m_mxSourceHooks;
    bool m_hooked = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_zbWasReadOnly = false;
    bool m_mxWasReadOnly = false;
    bool m_readOnlyTaken = false;
    bool m_quiet = false;            // field changes made by the form itself reach no hook
    bool m_suspendScrollQuery = false;
    bool m_cancellingEdit = false;
    QSet<const QAction *> m_unusable;   // commands mode "V" takes away
    QHash<QString, QVariant> m_oldValues;
    QList<ColumnSetting> m_columnSettings;
};

} // namespace lm::client
