#pragma once

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TfrmComJbzl.h"

namespace lm::widgets {
class DbEdit;
class DbRadioGroup;
} // namespace lm::widgets

namespace lm::client {

// "帐户资料": the money accounts (ZH), cash or bank, by name. An account that a voucher, a
// document, a transfer or a payment method uses cannot be deleted.
class TfrmArapZh : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmArapZh(QWidget *parent = nullptr);

    void LoadEditForm(const QString &mode) override;
    void OpenDataSet() override;
    // Picked: ID in PickedKey, the name in PickedName.
    void GetSearchModalValue() override;
};

// The account dialog: name, class ("银行存款类" or "现金类"), bank, account number and opening
// balance. The bank and the account number are entered for bank accounts only; switching to
// "现金类" keeps what they hold.
class TfrmZhEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmZhEdit(QWidget *parent = nullptr);

    widgets::DbRadioGroup *kindBox() const { return m_kind; }
    widgets::DbEdit *bankBox() const { return m_bank; }
    widgets::DbEdit *accountNumberBox() const { return m_accountNumber; }

    void FormShow() override;
    void sDataChange(Field *field) override;

private:
    void enableBankBoxes();

    widgets::DbRadioGroup *m_kind;
    widgets::DbEdit *m_bank;
    widgets::DbEdit *m_accountNumber;
    widgets::DbEdit *m_opening;
};

} // namespace lm::client
