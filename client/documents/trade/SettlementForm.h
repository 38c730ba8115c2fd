#pragma once

#include "client/data/sql/Statement.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/documents/trade/TradeFormTools.h"

#include <QStringList>

class QAction;

namespace lm::widgets {
class DbButtonEdit;
class DbEdit;
class DbLookupCombo;
} // namespace lm::widgets

namespace lm::client {

// A payment or receipt on the document form: money between the firm and a partner against
// the partner's audited documents with an open balance (选择单据 makes one line of each); the
// settlement command spreads 结算金额 over the lines in their order, each up to its open amount.
// Another command opens the document of the current line read-only. No stock moves.
class SettlementForm : public TfrmComDj
{
    Q_OBJECT

public:
    struct Setup
    {
        QString caption;
        QString objectName;
        QString headerDataSet;       // Cgfkzb
        QString lineDataSet;         // Cgfk
        QString rightsObject;        // mnuCgfk
        QString lineTable;           // CGFK: the line table and the number's counter
        QString prefix;              // CF
        QString mustFields;
        QString autoPickFields;      // AGYSBH
        TradePartner partner;
        const char *partnerEditName; // edtGYS
        QString partnerLabel;        // the header caption of the partner field
        QString partnerTitle;        // the partner in required-field messages
        QString paidLabel;           // 实付金额
        QString accountMissing;      // the message when the account is empty
        QString referMode;           // 采购付款: the settlement dialog's mode
        QList<MxColumn> columns;
        QStringList readOnlyColumns;
        QString openField;           // aWFJE: a line's open amount
        const char *settleName;      // aZdfk
        QString settleText;          // 付款
        const char *viewName;        // aViewReceipt
        QString viewText;            // 查看购进单
        QString returnPrefix;        // CT: the number of a return the line settles starts so
        QString returnKind;          // 采购退货: the document kind of such a line
        QString documentKind;        // 采购收货: the kind of any other line
        const sql::Statement<qint64> *lines;
    };

    SettlementForm(const Setup &setup, QWidget *parent);

    widgets::DbLookupCombo *cbSFKFS;  // 结算方式
    widgets::DbLookupCombo *cbZH;     // 付款账户
    widgets::DbEdit *edtYFJE;         // 结算金额
    widgets::DbEdit *edtFKJE;         // 实付 (实收) 金额
    widgets::DbEdit *edtZK;           // 折扣率%
    widgets::DbEdit *edtZKJE;         // 折扣额
    QAction *aZdfk;                   // 付款 or 收款 (Ctrl+L)

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void aSaveExecute() override;
    void aReferExecute() override;

    // The settlement amount over the lines, each up to its open amount.
    void aZdfkExecute();
    // Opens the document of the current line read-only; its number tells a return from the rest.
    void viewDocument();
    // The amount rules on leaving 结算金额, 实付 (实收) 金额, 折扣率% and 折扣额.
    void amountLeft(const QString &fieldName);

protected:
    widgets::DbButtonEdit *partnerEdit() const { return m_partnerEdit; }
    // The command that opens the current line's document.
    QAction *viewCommand() const { return m_view; }

private:
    Setup m_setup;
    widgets::DbButtonEdit *m_partnerEdit;
    QAction *m_view;
};

} // namespace lm::client
