#pragma once

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TfrmComJbzl.h"

namespace lm::widgets {
class DbLookupCombo;
}

namespace lm::client {

// "收付款方式资料": the payment methods (SFKFS), each with the money account that vouchers
// take when the method is chosen.
class TfrmArapType : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmArapType(QWidget *parent = nullptr);

    void LoadEditForm(const QString &mode) override;
    // Picked: ID in PickedKey, the name in PickedName.
    void GetSearchModalValue() override;
};

// The payment-method dialog: name and default account (a drop-down of the money accounts).
class TfrmSfkfsEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmSfkfsEdit(QWidget *parent = nullptr);

    widgets::DbLookupCombo *accountBox() const { return m_account; }

    void FormShow() override;
    void sDataChange(Field *field) override;

private:
    widgets::DbLookupCombo *m_account;
};

} // namespace lm::client
