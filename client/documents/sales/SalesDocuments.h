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

// A sales goods document on the document form: a customer, a clerk and a warehouse, lines of
// items with quantity, price and tax rate (价税合计 cJE = SL × DJ × (1 + NSL / 100)), and a
// cash part (现收金额 XSJE) that needs a payment method and an account. A typed item code fills
// the line from the item: its sales price JJJ as the price and its issue price JQJ as the cost
// CBDJ. Audited, the lines go to the stock ledger (issues out, returns in).
class SalesGoodsForm : public TfrmComDj
{
    Q_OBJECT

public:
    struct Setup
    {
        QString caption;
        QString objectName;
        QString headerDataSet;       // Xskdzb
        QString lineDataSet;         // Xskd
        QString rightsObject;        // mnuXskd
        QString lineTable;           // XSKD: the line table and the number's counter
        QString prefix;              // XS
        QString mustFields;
        const sql::Statement<qint64> *lines;
        bool issue;                  // invoice type and collection term; an unknown code opens the picker
    };

    SalesGoodsForm(const Setup &setup, QWidget *parent);

    widgets::DbButtonEdit *edtKH;     // 客户 (aKHMC)
    widgets::DbButtonEdit *edtYWY;    // 业务员
    widgets::DbLookupCombo *cbCK;     // 进货仓
    widgets::DbComboBox *cbFPLX;      // 发票类型 (issue)
    widgets::DbEdit *edtPH;           // 发票号码
    widgets::DbEdit *edtSKQX;         // 收款期限 (issue)
    widgets::DbEdit *edtBZ;           // 摘要
    widgets::DbLookupCombo *cbSFKFS;  // 结算方式
    widgets::DbLookupCombo *cbZH;     // 收款账户
    widgets::DbEdit *edtXSJE;         // 现收金额
    QAction *aKhxx;                   // 客户资料(&K) (Ctrl+K)

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void sZbDataChange(Field *field) override;
    void sMxDataChange(Field *field) override;
    void MxOnNewRecord(ClientDataSet &dataSet) override;
    void aSaveExecute() override;

    void pickCustomer();
    void pickClerk();

protected:
    // 结算方式 and 收款账户 are open exactly while there is a cash part.
    void enableSettlement(const QString &cashText);

    Setup m_setup;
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
// issues and returns with an open balance (选择单据 makes one line of each); 收款 spreads the
// settlement amount 结算金额 over the lines in their order. No stock moves, whatever number the
// receipt shares with an issue.
class TfrmXssk : public TfrmComDj
{
    Q_OBJECT

public:
    explicit TfrmXssk(QWidget *parent = nullptr);

    widgets::DbButtonEdit *edtKH;     // 客户
    widgets::DbLookupCombo *cbSFKFS;  // 结算方式
    widgets::DbLookupCombo *cbZH;     // 付款账户
    widgets::DbEdit *edtYFJE;         // 结算金额
    widgets::DbEdit *edtFKJE;         // 实收金额
    widgets::DbEdit *edtZK;           // 折扣率%
    widgets::DbEdit *edtZKJE;         // 折扣额
    QAction *aZdfk;                   // 收款 (Ctrl+L)
    QAction *aViewIssue;              // 查看销售单(&H) (Ctrl+H)
    QAction *aKhxx;                   // 客户资料(&K) (Ctrl+K)

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void aSaveExecute() override;
    void aReferExecute() override;

    // 收款: the settlement amount over the lines, each up to its open amount.
    void aZdfkExecute();
    // Opens the issue (or return) of the current line read-only.
    void aViewIssueExecute();
    // The amount rules on leaving 结算金额, 实收金额, 折扣率% and 折扣额.
    void amountLeft(const QString &fieldName);
};

} // namespace lm::client
