#pragma once

#include "client/data/sql/Statement.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/documents/trade/TradeFormTools.h"

namespace lm::widgets {
class DbButtonEdit;
class DbComboBox;
class DbEdit;
class DbLookupCombo;
} // namespace lm::widgets

namespace lm::client {

// A goods document with a partner on the document form: the partner, a clerk and a warehouse,
// lines of items with quantity, price and tax rate (cJE = SL × DJ × (1 + NSL / 100)), and a
// cash part that needs a payment method and an account. An invoiced document (a receipt or an
// issue) also has an invoice type, whose tax rate new lines take, and a payment term.
class GoodsDocumentForm : public TfrmComDj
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
        QString mustFields;
        const sql::Statement<qint64> *lines;
        bool invoiced;               // invoice type and term; new lines take the invoice's tax rate
        TradePartner partner;
        const char *partnerEditName; // edtGYS
        QString partnerLabel;        // the header caption of the partner field
        QString partnerTitle;        // the partner in required-field messages
        QString autoPickFields;      // AGYSBH
        QString warehouseLabel;      // 进货仓
        const char *termEditName;    // edtFKQX
        const char *termField;       // FKQX
        QString termLabel;           // 付款期限
        QString accountLabel;        // 付款账户
        const char *cashEditName;    // edtXFJE
        const char *cashField;       // XFJE
        QString cashLabel;           // 现付金额
        QString amountTitle;         // 价税合计
        bool orderColumn;            // the hidden 订单号 SRCNO column
    };

    GoodsDocumentForm(const Setup &setup, QWidget *parent);

    widgets::DbButtonEdit *edtYWY;    // 业务员
    widgets::DbLookupCombo *cbCK;     // the warehouse
    widgets::DbComboBox *cbFPLX;      // 发票类型 (invoiced)
    widgets::DbEdit *edtPH;           // 发票号码
    widgets::DbEdit *edtBZ;           // 摘要
    widgets::DbLookupCombo *cbSFKFS;  // 结算方式
    widgets::DbLookupCombo *cbZH;     // the account

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void MxOnNewRecord(ClientDataSet &dataSet) override;
    void aSaveExecute() override;

    void pickClerk();

protected:
    bool invoiced() const { return m_setup.invoiced; }
    const TradePartner &partner() const { return m_setup.partner; }
    widgets::DbButtonEdit *partnerEdit() const { return m_partnerEdit; }
    widgets::DbEdit *termEdit() const { return m_termEdit; }
    widgets::DbEdit *cashEdit() const { return m_cashEdit; }
    // The partner picked from its catalogue into the header.
    void pickPartner();
    // The tax rate (%) of the header's invoice type.
    double invoiceTaxRate() const;
    // 结算方式 and the account are open exactly while there is a cash part.
    void enableSettlement(const QString &cashText);

private:
    Setup m_setup;
    widgets::DbButtonEdit *m_partnerEdit;
    widgets::DbEdit *m_termEdit = nullptr;
    widgets::DbEdit *m_cashEdit;
};

} // namespace lm::client
