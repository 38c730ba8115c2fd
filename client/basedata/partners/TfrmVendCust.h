#pragma once

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TfrmComJbzl.h"
#include "client/data/sql/Statement.h"

namespace lm::widgets {
class DbLookupCombo;
}

namespace lm::client {

// What tells the supplier and customer catalogues apart.
struct PartnerKind
{
    QString caption;          // of the list
    QString dataSet;          // the data module's dataset
    QString table;
    QString referenceCode;    // CheckDataReferenced before a delete
    const sql::Statement<qint64> *deleteUnused;   // the delete that keeps a row in use
    QString duplicateLabel;   // a new row's short name (MC) must be new
    const sql::Statement<> *list;
    QList<QPair<QString, QString>> columns;   // field and title
    bool hasRegion;           // customers belong to a region (DQID)
};

const PartnerKind &supplierKind();
const PartnerKind &customerKind();

// The list of the suppliers or customers in use. Documents use it as a picker:
// SetSelectMode(true), then Selected, PickedKey (the ID) and PickedName (the short name MC).
// A supplier or customer that documents name cannot be deleted, also when a document naming
// it is saved between the check and the delete.
class PartnerList : public TfrmComLbzl
{
    Q_OBJECT

public:
    PartnerList(const PartnerKind &kind, QWidget *parent);

    void OpenDataSet() override;
    void GetSearchModalValue() override;

private:
    const PartnerKind &m_kind;
};

// "供应商资料".
class TfrmVendCust : public PartnerList
{
    Q_OBJECT

public:
    explicit TfrmVendCust(QWidget *parent = nullptr);

    void LoadEditForm(const QString &mode) override;
};

// "客户资料".
class TfrmCust : public PartnerList
{
    Q_OBJECT

public:
    explicit TfrmCust(QWidget *parent = nullptr);

    void LoadEditForm(const QString &mode) override;
};

// The edit window of a supplier or customer: code and short name required (and the region,
// for customers), a new row's short name must be new. Opening balances, advances and credit
// limits are not edited here; after a save the row takes the balance the server holds.
class PartnerEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    PartnerEdit(const PartnerKind &kind, QWidget *parent);

    widgets::DbLookupCombo *regionBox() const { return m_region; }

    void FormShow() override;
    void sDataChange(Field *field) override;
    void MyAfterApplyUpdates() override;
    void SetDuplicateValue() override;

private:
    const PartnerKind &m_kind;
    widgets::DbLookupCombo *m_region = nullptr;
};

// The supplier edit window.
class TfrmVendCustEdit : public PartnerEdit
{
    Q_OBJECT

public:
    explicit TfrmVendCustEdit(QWidget *parent = nullptr);
};

// The customer edit window, with the region.
class TfrmCustomEdit : public PartnerEdit
{
    Q_OBJECT

public:
    explicit TfrmCustomEdit(QWidget *parent = nullptr);
};

} // namespace lm::client
