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

// A sales goods document: a customer, lines priced with 价税合计, and a cash part 现收金额 XSJE
// received into 收款账户. A typed item code fills the line from the item: its sales price JJJ
// as the price and its issue price JQJ as the cost CBDJ. Audited, the lines go to the stock
// ledger (issues out, returns in).
class SalesGoodsForm : public GoodsDocumentForm
{
    Q_OBJECT

public:
    // `setup` without the customer's fields (partner, term, account, cash), which this fills.
    SalesGoodsForm(const Setup &setup, QWidget *parent);

    widgets::DbButtonEdit *edtKH;     // 客户 (aKHMC)
    widgets::DbEdit *edtSKQX;         // 收款期限 (issue)
    widgets::DbEdit *edtXSJE;         // 现收金额
    QAction *aKhxx;                   // 客户资料(&K) (Ctrl+K)

    void sZbDataChange(Field *field) override;
    void sMxDataChange(Field *field) override;
};

// "销售出库单" (XS): goods out to a customer; 选择单据 takes the lines of the customer's
// audited sales orders.
class TfrmSalOunt : public SalesGoodsForm
{
    Q_OBJECT

public:
    explicit TfrmSalOunt(QWidget *parent = nullptr);

    void aReferExecute() override;
};

// "销售退货单" (XT): goods back from a customer; 选择单据 takes the lines of audited sales
// issues not yet returned in full.
class TfrmSalIn : public SalesGoodsForm
{
    Q_OBJECT

public:
    explicit TfrmSalIn(QWidget *parent = nullptr);

    void aReferExecute() override;
};

// "销售收款单" (XS, counted apart from the issues): money from a customer against audited
// issues and returns with an open balance; 收款 spreads 结算金额 over the lines, 查看销售单 opens a
// line's issue or return. No stock moves, whatever number the receipt shares with an issue.
class TfrmXssk : public SettlementForm
{
    Q_OBJECT

public:
    explicit TfrmXssk(QWidget *parent = nullptr);

    widgets::DbButtonEdit *edtKH;     // 客户
    QAction *aViewIssue;              // 查看销售单(&H) (Ctrl+H)
    QAction *aKhxx;                   // 客户资料(&K) (Ctrl+K)

    // 收款 is open unless the receipt is only viewed.
    void FormShow() override;
};

} // namespace lm::client
