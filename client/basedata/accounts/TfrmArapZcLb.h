#pragma once

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TfrmComJbzl.h"

namespace lm::widgets {
class DbEdit;
class DbRadioGroup;
} // namespace lm::widgets

namespace lm::client {

// "收入支出类别资料": the income and expense categories (SRZCLB) the voucher lines name, by
// code. A category that a voucher line uses cannot be deleted.
class TfrmArapZcLb : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmArapZcLb(QWidget *parent = nullptr);

    void LoadEditForm(const QString &mode) override;
    void OpenDataSet() override;
    // Picked: ID in PickedKey, the code in PickedCode, the name in PickedName.
    void GetSearchModalValue() override;
};

// The category dialog: code, name, remark and class ("收入类" or "支出类").
class TfrmSrzclbEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmSrzclbEdit(QWidget *parent = nullptr);

    widgets::DbEdit *nameBox() const { return m_name; }
    widgets::DbEdit *remarkBox() const { return m_remark; }
    widgets::DbRadioGroup *kindBox() const { return m_kind; }

    void FormShow() override;

private:
    widgets::DbEdit *m_name;
    widgets::DbEdit *m_remark;
    widgets::DbRadioGroup *m_kind;
};

} // namespace lm::client
