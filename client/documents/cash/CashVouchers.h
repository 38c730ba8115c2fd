#pragma once

#include "client/data/sql/Statement.h"
#include "client/documents/form/TfrmComDj.h"

namespace lm::widgets {
class DbButtonEdit;
class DbEdit;
class DbLookupCombo;
} // namespace lm::widgets

namespace lm::client {

// A cash voucher on the document form: a money account pays (expense) or receives (other
// income) the total of lines that each name an income or expense category, an amount and a
// summary. The header names the handler (经办人, a staff code typed there becomes the name),
// the payment method (choosing one fills its default account) and the money account. Numbers
// are the prefix, year, month and a counter of the line table's own.
class CashVoucherForm : public TfrmComDj
{
    Q_OBJECT

public:
    struct Setup
    {
        QString caption;
        QString objectName;
        QString headerDataSet;          // Fykzzb
        QString lineDataSet;            // Fykz
        QString rightsObject;           // mnuFykz
        QString lineTable;              // FYKZ: the line table and the number's counter
        QString prefix;                 // KZ
        QString methodLabel;            // 付款方式
        QString accountLabel;           // 付款账户
        QString categoryTitle;          // 费用类别
        QString pickerCaption;          // 选择收支类别 - 支出类
        const sql::Statement<qint64> *lines;
    };

    CashVoucherForm(const Setup &setup, QWidget *parent);

    widgets::DbButtonEdit *edtJSR;
    widgets::DbEdit *edtBZ;
    widgets::DbLookupCombo *cbSFKFS;
    widgets::DbLookupCombo *cbZH;

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(ClientDataSet &dataSet) override;
    void sZbDataChange(Field *field) override;
    void sMxDataChange(Field *field) override;
    void DBGrid1EditButtonClick(Field *field) override;

private:
    void pickCategory();

    Setup m_setup;
};

// "费用开支" (KZ): the expense voucher over FYKZZB and FYKZ. Its total follows the lines when
// it is saved.
class TfrmFykz : public CashVoucherForm
{
    Q_OBJECT

public:
    explicit TfrmFykz(QWidget *parent = nullptr);
};

// "其它收入" (SR): the other-income voucher over QTSRZB and QTSR. Its total follows every
// amount typed, each rounded to cents.
class TfrmQtsr : public CashVoucherForm
{
    Q_OBJECT

public:
    explicit TfrmQtsr(QWidget *parent = nullptr);

    void TotalField(QChar event, Field *field) override;
};

} // namespace lm::client
