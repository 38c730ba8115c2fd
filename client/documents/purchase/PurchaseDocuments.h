#pragma once

#include "client/data/sql/Statement.h"
#include "client/documents/form/TfrmComDj.h"

class QAction;

namespace lm::widgets {
class DbButtonEdit;
class DbComboBox;
class DbEdit;
class DbLookupCombo;
} // namespace lm::widgets

namespace lm::client {

// A purchase goods document on the document form: a supplier, a clerk and a warehouse, lines
// of items with quantity, price and tax rate (价税合计 cJE = SL × DJ × (1 + NSL / 100)), and a
// cash part (现付金额 XFJE) that needs a payment method and an account. A typed item code
// fills the line from the item. Audited, its lines go to the stock ledger (receipts in,
// returns out).
class PurchaseGoodsForm : public TfrmComDj
{
    Q_OBJECT

public:
    struct Setup
    {
        QString caption;
        QString objectName;
        QString headerDataSet;       // Cgshzb
        QString lineDataSet;         // Cgsh
        QString rightsObject;        // mnuCgsh
        QString lineTable;           // CGSH: the line table and the number's counter
        QString prefix;              // CS
        QString warehouseLabel;      // 进货仓
        QString mustFields;
        QString amountTitle;         // 价税合计
        const sql::Statement<qint64> *lines;
        bool receipt;                // invoice type, payment term; the item's price always
    };

    PurchaseGoodsForm(const Setup &setup, QWidget *parent);

    widgets::DbButtonEdit *edtGYS;    // 供 应 商 (aGYSMC)
    widgets::DbButtonEdit *edtYWY;    // 业务员
    widgets::DbLookupCombo *cbCK;     // the warehouse
    widgets::DbComboBox *cbFPLX;      // 发票类型 (receipt)
    widgets::DbEdit *edtPH;           // 发票号码
    widgets::DbEdit *edtFKQX;         // 付款期限 (receipt)
    widgets::DbEdit *edtBZ;           // 摘要
    widgets::DbLookupCombo *cbSFKFS;  // 结算方式
    widgets::DbLookupCombo *cbZH;     // 付款账户
    widgets::DbEdit *edtXFJE;         // 现付金额

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void sZbDataChange(Field *field) override;
    void sMxDataChange(Field *field) override;
    void MxOnNewRecord(ClientDataSet &dataSet) override;
    void aSaveExecute() override;

    void pickSupplier();
    void pickClerk();

protected:
    // The tax rate (%) of the header's invoice type: 0 收据, 3 普通发票, 17 增值税发票.
    double invoiceTaxRate() const;
    // 结算方式 and 付款账户 are open exactly while there is a cash part.
    void enableSettlement(const QString &cashText);

    Setup m_setup;
};

// "采购入库单" (CS): goods in from a supplier; 选择单据 takes the lines of the supplier's
// audited purchase orders.
class TfrmPurIn : public PurchaseGoodsForm
{
    Q_OBJECT

public:
    explicit TfrmPurIn(QWidget *parent = nullptr);

    void aReferExecute() override;
};

// "采购退货单" (CT): goods back to a supplier; 选择单据 takes the lines of audited purchase
// receipts not yet returned in full.
class TfrmPurOut : public PurchaseGoodsForm
{
    Q_OBJECT

public:
    explicit TfrmPurOut(QWidget *parent = nullptr);

    void aReferExecute() override;
};

// "采购付款单" (CF): pays a supplier against audited receipts and returns with an open
// balance (选择单据 makes one line of each); 付款 spreads the settlement amount 结算金额 over
// the lines in their order. No stock moves.
class TfrmCgfk : public TfrmComDj
{
    Q_OBJECT

public:
    explicit TfrmCgfk(QWidget *parent = nullptr);

    widgets::DbButtonEdit *edtGYS;    // 供应商
    widgets::DbLookupCombo *cbSFKFS;  // 结算方式
    widgets::DbLookupCombo *cbZH;     // 付款账户
    widgets::DbEdit *edtYFJE;         // 结算金额
    widgets::DbEdit *edtFKJE;         // 实付金额
    widgets::DbEdit *edtZK;           // 折扣率%
    widgets::DbEdit *edtZKJE;         // 折扣额
    QAction *aZdfk;                   // 付款 (Ctrl+L)
    QAction *aViewReceipt;            // 查看购进单 (Ctrl+H)

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void aSaveExecute() override;
    void aReferExecute() override;

    // 付款: the settlement amount over the lines, each up to its unpaid amount.
    void aZdfkExecute();
    // Opens the document of the current line read-only.
    void aViewReceiptExecute();
    // The amount rules on leaving 结算金额, 实付金额, 折扣率% and 折扣额.
    void amountLeft(const QString &fieldName);
};

} // namespace lm::client
