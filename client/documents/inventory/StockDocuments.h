#pragma once

#include "client/data/sql/Statement.h"
#include "client/documents/form/TfrmComDj.h"

namespace lm::widgets {
class DbButtonEdit;
class DbEdit;
class DbLookupCombo;
} // namespace lm::widgets

namespace lm::client {

// An inventory document on the document form: goods move into, out of or between warehouses
// without a partner, and post to the stock ledger when fully audited (the header table decides
// how, see DocumentTransactions.h). Every kind has lines of items (typed by code or picked,
// with the item's name, model, unit and price), a warehouse chosen from the warehouse list Ck
// (the user's department scope), a number of its own prefix and counter, and header fields of
// its own placed by the concrete class. The drill-down of the reports opens them by class
// name; the editing paths (new, save, audit) are the form's.
class StockDocumentForm : public TfrmComDj
{
    Q_OBJECT

public:
    struct Setup
    {
        QString caption;
        QString objectName;
        QString headerDataSet;          // Llzb
        QString lineDataSet;            // Ll
        QString rightsObject;           // mnuLl
        QString lineTable;              // LL
        QString prefix;                 // the number's prefix: LL
        QString counterKey;             // the number's counter: LL
        QString zbToMxFields;           // header fields copied into every line
        QString zbMustFields;
        const sql::Statement<qint64> *lines;
        QString priceField;             // the item's price a typed code brings: JQJ or JJ
        bool unitFromItem = true;       // the line's aDW follows the item
        bool runningTotal = false;      // the header JE follows every quantity and price typed
        bool defaultWarehouse = true;   // a new document starts in the user's default warehouse
        QList<QPair<QString, QString>> newValues;   // further defaults of a new header (CZY: "ll")
        QList<MxColumn> columns;
        QList<QPair<QString, QString>> labels;      // header field labels
    };

    StockDocumentForm(const Setup &setup, QWidget *parent);

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void sZbDataChange(Field *field) override;
    void sMxDataChange(Field *field) override;
    void TotalField(QChar event, Field *field) override;

protected:
    // Header controls bound to the header dataset. A warehouse drop-down over Ck writes the
    // chosen warehouse's name into nameField as well; the staff edit's button opens the staff
    // list in select mode and takes the picked name while the document can be changed.
    widgets::DbLookupCombo *warehouseBox(const QString &objectName, const QString &field, const QString &nameField);
    widgets::DbButtonEdit *staffEdit(const QString &objectName);
    widgets::DbEdit *textEdit(const QString &objectName, const QString &field);
    DataSource *headerSource() const;

private:
    Setup m_setup;
    QList<QPair<QString, QString>> m_warehouseNames;   // warehouse field, its name field
};

// "领料单" (LL): materials issued from a warehouse to a receiver (领用人); out of stock.
class TfrmStockLl : public StockDocumentForm
{
    Q_OBJECT

public:
    explicit TfrmStockLl(QWidget *parent = nullptr);

    widgets::DbButtonEdit *edtJSR;
    widgets::DbLookupCombo *cbCK;
    widgets::DbEdit *edtBZ;
};

// "退料单" (TL): materials given back to a warehouse; into stock. A staff code typed as the
// returner becomes the staff member's name; 选择单据 copies lines of audited material issues.
class TfrmStockTl : public StockDocumentForm
{
    Q_OBJECT

public:
    explicit TfrmStockTl(QWidget *parent = nullptr);

    widgets::DbButtonEdit *edtJSR;
    widgets::DbLookupCombo *cbCK;
    widgets::DbEdit *edtBZ;

    void sZbDataChange(Field *field) override;
    void aReferExecute() override;
};

// "产品进仓单" (CJ): finished products received into a warehouse, with a batch number.
class TfrmProductIn : public StockDocumentForm
{
    Q_OBJECT

public:
    explicit TfrmProductIn(QWidget *parent = nullptr);

    widgets::DbEdit *edtPH;
    widgets::DbLookupCombo *cbCK;
    widgets::DbEdit *edtBZ;
    widgets::DbButtonEdit *edtJSR;
};

// "盘盈盘亏调整单" (PD): the signed gain or loss of a stock count; posts its quantity as typed
// (negative for a loss) into the counted warehouse.
class TFrmpd : public StockDocumentForm
{
    Q_OBJECT

public:
    explicit TFrmpd(QWidget *parent = nullptr);

    widgets::DbLookupCombo *cbCK;
    widgets::DbEdit *edtBZ;
};

// "仓库调拨单" (DB): goods moved from one warehouse (调出仓) into another (调入仓); the audit
// posts the lines out of the one and into the other. A transfer within one warehouse is refused.
class TfrmStockdb : public StockDocumentForm
{
    Q_OBJECT

public:
    explicit TfrmStockdb(QWidget *parent = nullptr);

    widgets::DbLookupCombo *cbDCC;
    widgets::DbLookupCombo *cbDRC;
    widgets::DbEdit *edtBZ;
    widgets::DbButtonEdit *edtJSR;

    void FormShow() override;
    void ZbBeforePost(ClientDataSet &dataSet) override;
};

// "其它库存变动" (QB): goods into or out of a warehouse for a reason of the change-type list
// (QTKCBDLX): a type marked inbound raises stock, any other lowers it.
class TfrmQtkcbd : public StockDocumentForm
{
    Q_OBJECT

public:
    explicit TfrmQtkcbd(QWidget *parent = nullptr);

    widgets::DbEdit *edtXGXX;
    widgets::DbLookupCombo *cbCK;
    widgets::DbLookupCombo *cbLX;
    widgets::DbEdit *edtCRLX;
    widgets::DbEdit *edtBZ;

    void FormShow() override;
    void sZbDataChange(Field *field) override;
    // A line's new price goes to the goods of this document that came back (THGC) with the
    // save that carries it.
    QStringList SaveStatements() override;
};

} // namespace lm::client
