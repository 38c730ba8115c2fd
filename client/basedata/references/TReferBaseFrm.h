#pragma once

#include "client/data/sql/ReferenceDialogs.h"
#include "platform/widgets/Form.h"

#include <QStringList>

#include <memory>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace lm {
class ClientDataSet;
class DataSource;
class Field;
namespace widgets {
class DateEdit;
class DbGrid;
} // namespace widgets
} // namespace lm

namespace lm::client {

// The base of the reference dialogs: a dialog centred on the main window whose Enter moves
// the focus on, from any control and from its grids, as Tab does.
class TFrmRoot : public widgets::Form
{
    Q_OBJECT

public:
    explicit TFrmRoot(QWidget *parent = nullptr);

protected:
    void formShow() override;
};

// "引用…": lists the audited source documents that still have quantity left to reference
// (upper grid) and all their open lines (lower grid); the user ticks whole documents and on
// "确定" their lines are appended to the calling document's line dataset, each with its back
// reference SRCNO (source number) and SRCSEQ (source line number). The quantity copied is the
// source line's full quantity. What is referenced already is summed from the target lines
// every time the lists are read ("刷新" reads them again and clears the ticks).
//
// On "确定" the ticked documents are read again: one another clerk un-audited (or that got
// referenced in full) since the dialog listed it is not copied, and the dialog names it.
//
// Most callers use the openers of ReferDialogs.h. A dialog of its own:
//   TReferBaseFrm dialog(parent);
//   dialog.SetSourceHeaderTable("CGSHZB");   // also sets the title (引用采购入库单)
//   dialog.SetSourceLineTable("CGSH");
//   dialog.SetTargetLineTable("CGTH");
//   dialog.TargetLineDataSet = form->MxDataSet();
//   dialog.exec();
// The three tables must be one of the sources of sql::ReferenceSource. The target needs the
// fields aBH, SL, DJ, SRCNO and SRCSEQ; a copied line gets its item code first, so that the
// document's own item-code handling fills the item before quantity and price are written. A
// new target line nobody typed an item into is dropped first; the last copied line stays in
// insertion for the document window to complete. Audited means every audit level is done
// (uFlag = CompanyInfo.fAuditNum).
class TReferBaseFrm : public TFrmRoot
{
    Q_OBJECT

public:
    explicit TReferBaseFrm(QWidget *parent = nullptr);
    ~TReferBaseFrm() override;

    // ---- Set by the opener
    QString CallerMode;                      // "", "引用销售订单", "引用采购订单", "采购付款", "销售收款"
    ClientDataSet *TargetLineDataSet = nullptr;
    void SetSourceHeaderTable(const QString &table);
    void SetSourceLineTable(const QString &table) { m_sourceLines = table; }
    void SetTargetLineTable(const QString &table) { m_targetLines = table; }
    // The partner box: the ID list "(7)" ("(0)": every partner) and the names it shows.
    void setPartner(const QString &idList, const QString &names);

    // ---- State of the last listing
    QString MasterQuery;
    QString DetailQuery;
    sql::ReferenceFilter ConditionText;   // partner and date condition, as the lists were read
    QString MasterIdList;    // the listed IDs joined by ","; "0000" when none

    // ---- Controls (objectName as named)
    widgets::DateEdit *dtpFrom;
    widgets::DateEdit *dtpTo;
    QPushButton *btnFind;     // 刷新
    QPushButton *btnOk;       // 确定
    QPushButton *btnCancel;   // 取消
    QLabel *lblPartner;       // 客    户 / 供应商 (only in the order and settlement kinds)
    QLineEdit *edtPartner;    // RzButtonEdit_KH / RzButtonEdit_GYS: the partner names
    QToolButton *btnPartner;  // opens the multi-select dialog
    widgets::DbGrid *DBGridMaster;
    widgets::DbGrid *DBGridDetail;
    ClientDataSet *cdsMaster;   // ID, DJBH, RQ, JE, JSR and the tick "flag"
    ClientDataSet *cdsDetail;   // the open lines and the mark "flag" ("√" or empty)

    // ---- Virtual operations
    virtual QString BuildMasterQuery();
    virtual void BeforeCopyLines() {}
    virtual void CopyPickedLines();
    virtual void LoadDetail();
    virtual void Reload();
    virtual QString BuildDetailQuery(const QString &sourceLines, const QString &targetLines);
    virtual void FormShow();
    virtual void btnOkClick();

    // The condition of the top panel (partners and dates); kept in ConditionText.
    sql::ReferenceFilter BuildCondition(bool withFromDate);
    // Ticks or unticks the document in row `row` of the upper list with its lines.
    void DBGridMasterCellClick(int row, int column);
    // The partner box's button: the multi-select dialog; the lists wait for "刷新".
    void ProcAllButtonClick();
    // The documents ticked now, in list order (their numbers).
    QStringList tickedNumbers() const;

protected:
    void formShow() override;
    // Shows the partner row (the order and settlement kinds).
    void showPartnerRow(bool supplier);
    // The source the tables name (DataError when they name none).
    std::optional<sql::ReferenceSource> source() const;
    // Reads the documents listed under ConditionText (BuildMasterQuery) and their lines.
    void listDocuments();
    // Reads the ticked documents again under the conditions they were listed with and lists
    // only those still listed, every one ticked with its lines; the ones gone are named to the
    // user. False when none is left (or none was ticked).
    bool relistTicked();
    QStringList stillListed(const QStringList &ticked);
    void openList(ClientDataSet &dataSet, const QString &text);
    // Marks (or unmarks) the lines of the current document of the upper list: the lines of its
    // ID and, where the list carries SRCKIND (documents of two kinds whose IDs may be the
    // same), of its kind.
    void markDocumentLines(bool ticked);
    qint64 auditLevels() const;
    bool m_supplier = false;
    QString m_partnerIds = QStringLiteral("(0)");

private:
    void setUpFields();
    void setUpGrids();
    void cdsMasterAfterScroll();

    QString m_sourceHeader;
    QString m_sourceLines;
    QString m_targetLines;
    QWidget *m_partnerRow;
    std::unique_ptr<DataSource> m_masterSource;
    std::unique_ptr<DataSource> m_detailSource;
    QList<qint64> m_masterIds;
    bool m_shown = false;
};

// "引用订单": the kind for purchase and sales orders, configured by CallerMode
// ("引用销售订单": XSDDZB / XSDD / XSKD and a customer box; "引用采购订单": CGDDZB / CGDD /
// CGSH and a supplier box labelled 供应商).
class TRef_DdFrm : public TReferBaseFrm
{
    Q_OBJECT

public:
    explicit TRef_DdFrm(QWidget *parent = nullptr);

    void FormShow() override;
};

// "选择单据" of payments and receipts (CallerMode "采购付款" or "销售收款"): the audited
// receipts and returns (issues and returns) of the partner with an open balance; each ticked
// document becomes one line of the target: DDID, SRCBillNo, SRCRQ, JE, YFJE (YSJE) and SRCNO.
// The lower grid shows the documents' lines for information.
class TReferSkFkFrm : public TReferBaseFrm
{
    Q_OBJECT

public:
    explicit TReferSkFkFrm(QWidget *parent = nullptr);

    QString BuildMasterQuery() override;
    QString BuildDetailQuery(const QString &sourceLines, const QString &targetLines) override;
    void FormShow() override;
    void btnOkClick() override;

private:
    sql::SettlementKind kind() const;
};

} // namespace lm::client
