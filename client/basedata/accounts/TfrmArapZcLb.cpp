/*
 * Builds the income and expense category catalogue: a list over the Srzclb source showing code,
 * name, class and remark, and an edit dialog bound to the same source. The list loads its rows
 * with its own query in OpenDataSet. It sends deletion through a guarded SQL delete meant to keep
 * any category that a voucher line still uses. Picking from the list returns the ID, code and
 * name.
 */
#include "client/basedata/accounts/TfrmArapZcLb.h"

#include "client/data/TData.h"
#include "client/data/sql/Accounts.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbRadioGroup.h"

namespace lm::client {

namespace {

const QString kCategories = QStringLiteral("Srzclb");

} // namespace

TfrmArapZcLb::TfrmArapZcLb(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName(QStringLiteral("frmArapZcLb"));
    setWindowTitle(QStringLiteral("收入支出类别资料"));
    TableName = QStringLiteral("SRZCLB");
    setListSource(&Data().dataSource(kCategories));
    setGridColumns({{QStringLiteral("BH"), QStringLiteral("编号"), 60},
                    {QStringLiteral("MC"), QStringLiteral("名称"), 110},
                    {QStringLiteral("SRL"), QStringLiteral("类别"), 70},
                    {QStringLiteral("BZ"), QStringLiteral("说明"), 240}});
    // Deletion from SRZCLB goes through this SQL rather than a plain delete, so a category still
    // in use is kept.
    setGuardedDelete(QStringLiteral("SRZCLB"), sql::deleteUnusedIncomeExpenseCategory);
}

void TfrmArapZcLb::LoadEditForm(const QString &mode)
{
    // A new dialog is made on each call, parented to this list window.
    EditForm = new TfrmSrzclbEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmArapZcLb::OpenDataSet()
{
    // The command text is set before the base call opens the data set, so the list runs this
    // query.
    ListDataSet->setCommandText(sql::incomeExpenseCategoryList());
    TfrmComJbzl::OpenDataSet();
}

void TfrmArapZcLb::GetSearchModalValue()
{
    PickedKey = ListDataSet->fieldByName(QStringLiteral("ID"))->asString();
    PickedCode = ListDataSet->fieldByName(QStringLiteral("BH"))->asString();
    PickedName = ListDataSet->fieldByName(QStringLiteral("MC"))->asString();
}

TfrmSrzclbEdit::TfrmSrzclbEdit(QWidget *parent)
    : TfrmComEdit(parent)
    , m_name(new widgets::DbEdit)
    , m_remark(new widgets::DbEdit)
    , m_kind(new widgets::DbRadioGroup)
{
    setObjectName(QStringLiteral("frmSrzclbEdit"));
    DataSource *source = &Data().dataSource(kCategories);
    RzDBEdit_ID->bind(source, QStringLiteral("BH"));
    m_name->setObjectName(QStringLiteral("edtMC"));
    m_name->bind(source, QStringLiteral("MC"));
    m_remark->setObjectName(QStringLiteral("edtBZ"));
    m_remark->bind(source, QStringLiteral("BZ"));
    m_kind->setObjectName(QStringLiteral("rgSRL"));
    // The two classes offered for SRL, with the income class first.
    m_kind->setItems({QStringLiteral("收入类"), QStringLiteral("支出类")});
    m_kind->bind(source, QStringLiteral("SRL"));
    addField(QStringLiteral("编号"), RzDBEdit_ID);
    addField(QStringLiteral("名称"), m_name);
    addField(QStringLiteral("说明"), m_remark);
    addField(QStringLiteral("类别"), m_kind);
}

void TfrmSrzclbEdit::FormShow()
{
    // New categories get an automatic ID, and both code and name must be filled before the base
    // FormShow runs.
    AutoIdOnInsert = true;
    RequiredFields = QStringLiteral("BH; MC");
    TfrmComEdit::FormShow();
}

} // namespace lm::client
