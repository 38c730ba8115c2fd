#pragma once

#include "client/data/sql/Statement.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/documents/trade/GoodsDocumentForm.h"
#include "client/documents/trade/SettlementForm.h"

class QAction;

namespace lm::widgets {
class DbButtonEdit;
class DbComboBox;
class DbEdit;
class DbLookupCombo;
} // namespace lm::widgets

namespace lm::client {

// A purchase goods document: a supplier, lines priced with 价税合计 (receipt) or 金额
// (return), and a cash part 现付金额 XFJE paid from 付款账户. A typed item code fills the line
// from the item. Audited, its lines go to the stock ledger (receipts in, returns out).
class PurchaseGoodsForm : public GoodsDocumentForm
{
    Q_OBJECT

public:
    // `setup` without the supplier's fields (partner, term, account, cash), which this fills.
    PurchaseGoodsForm(const Setup &setup, QWidget *parent);

    widgets::DbButtonEdit *edtGYS;    // 供 应 商 (aGYSMC)
    widgets::DbEdit *edtFKQX;         // 付款期限 (receipt)
    widgets::DbEdit *edtXFJE;         // 现付金额

    void sZbDataChange(Field *field) override;
    void sMxDataChange(Field *field) override;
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
// balance; 付款 spreads 结算金额 over the lines, 查看购进单 opens a line's receipt or return.
class TfrmCgfk : public SettlementForm
{
    Q_OBJECT

public:
    explicit TfrmCgfk(QWidget *parent = nullptr);

    widgets::DbButtonEdit *edtGYS;    // 供应商
    QAction *aViewReceipt;            // 查看购进单 (Ctrl+H)

    // 付款 is open while the payment may be audited.
    void FormShow() override;
};

} // namespace lm::client
