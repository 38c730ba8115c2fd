#pragma once

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TfrmComJbzl.h"

namespace lm::widgets {
class DbComboBox;
class DbDateEdit;
class DbEdit;
class DbLookupCombo;
} // namespace lm::widgets

namespace lm::client {

// "银行存款/取款单总表": the transfers of money from one account to another (YHCKQK), by date,
// with a sum of the amounts. A transfer has no number and no audit state: it is added,
// changed and deleted here like a catalogue row.
class TfrmArapYhck : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmArapYhck(QWidget *parent = nullptr);

    void FormShow() override;
    void LoadEditForm(const QString &mode) override;
};

// The transfer dialog: date (the server's date for a new one), voucher number, amount,
// remark, the person in charge (a staff name; a staff code typed there becomes the name) and
// the two accounts, which must differ.
class TfrmYhckqkEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmYhckqkEdit(QWidget *parent = nullptr);

    widgets::DbDateEdit *dateBox() const { return m_date; }
    widgets::DbEdit *amountBox() const { return m_amount; }
    widgets::DbEdit *remarkBox() const { return m_remark; }
    widgets::DbComboBox *handlerBox() const { return m_handler; }
    widgets::DbLookupCombo *fromBox() const { return m_from; }
    widgets::DbLookupCombo *toBox() const { return m_to; }

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;
    void dsBeforePost(ClientDataSet &dataSet) override;
    void sDataChange(Field *field) override;

private:
    void takeStaffName(Field &handler);

    widgets::DbDateEdit *m_date;
    widgets::DbEdit *m_amount;
    widgets::DbEdit *m_remark;
    widgets::DbComboBox *m_handler;
    widgets::DbLookupCombo *m_from;
    widgets::DbLookupCombo *m_to;
    bool m_takingName = false;
};

} // namespace lm::client
