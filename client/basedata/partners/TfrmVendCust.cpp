/*
 * One list class and one edit class serve both suppliers and customers. Each takes a PartnerKind
 * record from supplierKind or customerKind, which supplies the caption, dataset, table, delete and
 * list statements, grid columns and region flag. The four concrete windows only pass their kind
 * and set an object name; each list creates its matching edit window. The edit window builds its
 * fields from kMainFields and kBankFields, adds a region lookup for kinds with hasRegion, and
 * after a save copies the balance the server holds into the row.
 */
#include "client/basedata/partners/TfrmVendCust.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Partners.h"
#include "client/data/ui/DataUiFunctions.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"

#include <QFormLayout>
#include <QTabWidget>

namespace lm::client {

namespace {

// Turns C-string pairs into field and title pairs; field names are read as Latin-1 and titles as
// UTF-8.
QList<QPair<QString, QString>> columns(std::initializer_list<std::pair<const char *, const char *>> each)
{
    QList<QPair<QString, QString>> list;
    for (const auto &[field, title] : each)
        list.append({QLatin1String(field), QString::fromUtf8(title)});
    return list;
}

// The captions of the edit window's fields, in its order: the first tab, then "银行信息".
const std::pair<const char *, const char *> kMainFields[] = {
    {"BH", "编号"}, {"MC", "简称"}, {"QC", "全称"},   {"LXR", "联系人"},   {"DH", "电话"},
    {"CZ", "传真"}, {"DZ", "地址"}, {"WZ", "网址"}, {"DY", "电子邮箱"}, {"YB", "邮编"},
};
// Captions for the second tab, "银行信息".
const std::pair<const char *, const char *> kBankFields[] = {
    {"KHYH", "开户银行"}, {"YHZH", "银行帐号"}, {"NSH", "纳税号"}, {"BZ", "备注"},
};

} // namespace

const PartnerKind &supplierKind()
{
    // A function-local static is built once on first call. PartnerList and PartnerEdit keep m_kind
    // by reference, so this object must outlive every window that uses it.
    static const PartnerKind kind{QStringLiteral("供应商资料"),
                                  QStringLiteral("Gys"),
                                  QStringLiteral("GYS"),
                                  QStringLiteral("PUR"),
                                  &sql::deleteUnusedSupplier,
                                  QStringLiteral("【供应商简称】"),
                                  &sql::suppliersInUse,
                                  columns({{"BH", "编号"}, {"MC", "简称"}, {"QC", "全称"}, {"LXR", "联系人"}, {"DH", "电话"},
                                           {"CZ", "传真"}, {"DZ", "地址"}, {"YB", "邮编"}, {"DY", "电子邮箱"}}),
                                  false};
    return kind;
}

const PartnerKind &customerKind()
{
    // This kind differs from suppliers in its region: hasRegion is true and aDQMC is shown as
    // "所属地区".
    static const PartnerKind kind{QStringLiteral("客户资料"),
                                  QStringLiteral("Kh"),
                                  QStringLiteral("KH"),
                                  QStringLiteral("Cust"),
                                  &sql::deleteUnusedCustomer,
                                  QStringLiteral("【客户简称】"),
                                  &sql::customersInUse,
                                  columns({{"BH", "编号"}, {"MC", "简称"}, {"QC", "全称"}, {"aDQMC", "所属地区"},
                                           {"LXR", "联系人"}, {"DH", "电话"}, {"CZ", "传真"}, {"DZ", "地址"},
                                           {"YB", "邮编"}, {"WZ", "网址"}, {"DY", "电子邮箱"}}),
                                  true};
    return kind;
}

PartnerList::PartnerList(const PartnerKind &kind, QWidget *parent)
    : TfrmComLbzl(parent), m_kind(kind)
{
    setWindowTitle(kind.caption);
    TableName = kind.table;
    setListSource(&Data().dataSource(kind.dataSet));
    QList<GridColumn> columns;
    for (const auto &[field, title] : kind.columns)
        columns.append({field, title});
    setGridColumns(columns);
    // The base class's delete is given the reference check code and the kind's guarded delete
    // statement.
    setGuardedDelete(kind.referenceCode, *kind.deleteUnused);
}

void PartnerList::OpenDataSet()
{
    // The kind's list statement is evaluated each time the list opens.
    ListDataSet->setCommandText((*m_kind.list)());
    TfrmComLbzl::OpenDataSet();
}

void PartnerList::GetSearchModalValue()
{
    // PickedKey is the ID as text (for example "1"), not the code.
    PickedKey = ListDataSet->fieldByName(QStringLiteral("ID"))->asString();
    PickedName = ListDataSet->fieldByName(QStringLiteral("MC"))->asString();
}

TfrmVendCust::TfrmVendCust(QWidget *parent)
    : PartnerList(supplierKind(), parent)
{
    setObjectName(QStringLiteral("frmVendCust"));
}

void TfrmVendCust::LoadEditForm(const QString &mode)
{
    // EditForm has to be set before the base LoadEditForm uses it.
    EditForm = new TfrmVendCustEdit(this);
    PartnerList::LoadEditForm(mode);
}

TfrmCust::TfrmCust(QWidget *parent)
    : PartnerList(customerKind(), parent)
{
    setObjectName(QStringLiteral("frmCust"));
}

void TfrmCust::LoadEditForm(const QString &mode)
{
    EditForm = new TfrmCustomEdit(this);
    PartnerList::LoadEditForm(mode);
}

PartnerEdit::PartnerEdit(const PartnerKind &kind, QWidget *parent)
    : TfrmComEdit(parent), m_kind(kind)
{
    DataSource *source = &Data().dataSource(kind.dataSet);
    for (const auto &[field, label] : kMainFields) {
        const QString name = QLatin1String(field);
        // The code field reuses the base class's RzDBEdit_ID; every other field gets a new edit
        // named "db" plus its field name.
        widgets::DbEdit *edit = RzDBEdit_ID;
        if (name != QLatin1String("BH")) {
            edit = new widgets::DbEdit;
            edit->setObjectName(QStringLiteral("db") + name);
        }
        edit->bind(source, name);
        addField(QString::fromUtf8(label), edit);
        // For kinds with a region, the lookup is added straight after the full name, so field and
        // Enter order run BH, MC, QC, region, LXR. The lookup lists Dq rows by ID, showing MC.
        if (name == QLatin1String("QC") && kind.hasRegion) {
            m_region = new widgets::DbLookupCombo;
            m_region->setObjectName(QStringLiteral("dbDQID"));
            m_region->bind(source, QStringLiteral("DQID"));
            m_region->setListSource(&Data().dataSource(QStringLiteral("Dq")), QStringLiteral("ID"), QStringLiteral("MC"));
            addField(QStringLiteral("所属地区"), m_region);
        }
    }
    // The ZT check box carries its own caption and goes in with an empty label.
    auto *notInUse = new widgets::DbCheckBox(QStringLiteral("非使用中"));
    notInUse->setObjectName(QStringLiteral("dbZT"));
    notInUse->bind(source, QStringLiteral("ZT"));
    addField(QString(), notInUse);

    auto *bank = new QWidget;
    bank->setObjectName(QStringLiteral("TabSheet2"));
    auto *bankLayout = new QFormLayout(bank);
    for (const auto &[field, label] : kBankFields) {
        auto *edit = new widgets::DbEdit;
        edit->setObjectName(QStringLiteral("db") + QLatin1String(field));
        edit->bind(source, QLatin1String(field));
        bankLayout->addRow(QString::fromUtf8(label), edit);
    }
    // The bank fields form a page added as a tab of the base class's PageControl1.
    PageControl1->addTab(bank, QStringLiteral("银行信息"));
}

void PartnerEdit::FormShow()
{
    AutoIdOnInsert = true;
    // Region becomes required only for kinds that have one. The region dataset is opened before
    // the base FormShow, so the lookup has entries.
    RequiredFields = m_kind.hasRegion ? QStringLiteral("BH;MC;DQID") : QStringLiteral("BH;MC");
    if (m_region) {
        ClientDataSet &regions = Data().dataSet(QStringLiteral("Dq"));
        if (!regions.isActive())
            regions.open();
    }
    TfrmComEdit::FormShow();
    // Captions are set after the base FormShow, from the same table that labels the edits.
    for (const auto &[field, label] : kMainFields)
        EditDataSet->fieldByName(QLatin1String(field))->setDisplayLabel(QString::fromUtf8(label));
    if (m_region)
        EditDataSet->fieldByName(QStringLiteral("DQID"))->setDisplayLabel(QStringLiteral("所属地区"));
}

void PartnerEdit::sDataChange(Field *field)
{
    // Only a non-zero DQID change refreshes the region name, and only when the window has a region
    // box. An empty looked-up name leaves aDQMC as it was.
    if (!m_region || !field || field->fieldName().compare(QLatin1String("DQID"), Qt::CaseInsensitive) != 0
        || field->asInteger() == 0)
        return;
    const QString region = QueryScalar(Data(), sql::nameById(QStringLiteral("DQ"), field->asInteger())).toString();
    if (!region.isEmpty())
        EditDataSet->fieldByName(QStringLiteral("aDQMC"))->setAsString(region);
}

// The list shows the balance the server holds, which documents may have changed meanwhile.
void PartnerEdit::MyAfterApplyUpdates()
{
    // The values are read from the server in their own scope, which releases the pooled dataset
    // first. When the server has no such row, the method stops.
    ClientDataSet &row = *EditDataSet;
    double balance = 0;
    double debt = 0;
    {
        PooledDataSet stored(Data());
        stored->setCommandText(sql::partnerBalance(m_kind.table, row.fieldByName(QStringLiteral("ID"))->asInteger()));
        stored->open();
        if (stored->isEmpty())
            return;
        balance = stored->fieldByName(QStringLiteral("QMJE"))->asFloat();
        debt = stored->fieldByName(QStringLiteral("aSJJE"))->asFloat();
    }
    Field *rowBalance = row.fieldByName(QStringLiteral("QMJE"));
    Field *rowDebt = row.fieldByName(QStringLiteral("aSJJE"));
    // If both values already match (compared exactly as doubles), nothing is written and no
    // further apply happens.
    if (rowBalance->asFloat() == balance && rowDebt->asFloat() == debt)
        return;
    row.edit();
    Field *version = row.fieldByName(QStringLiteral("ITMP"));
    // ITMP is raised by one together with the new values. The row is then posted and applied
    // through applyPending.
    version->setAsInteger(version->asInteger() + 1);
    rowBalance->setAsFloat(balance);
    rowDebt->setAsFloat(debt);
    row.post();
    applyPending(row, 0);
}

void PartnerEdit::SetDuplicateValue()
{
    // The duplicate check covers MC in the kind's table and names the field with duplicateLabel in
    // its message, for example "【供应商简称】不能重复，请重新输入！".
    setTextDuplicateRule(m_kind.duplicateLabel, m_kind.table, QStringLiteral("MC"),
                         EditDataSet->fieldByName(QStringLiteral("MC"))->asString());
}

TfrmVendCustEdit::TfrmVendCustEdit(QWidget *parent)
    : PartnerEdit(supplierKind(), parent)
{
    setObjectName(QStringLiteral("frmVendCustEdit"));
}

TfrmCustomEdit::TfrmCustomEdit(QWidget *parent)
    : PartnerEdit(customerKind(), parent)
{
    setObjectName(QStringLiteral("frmCustomEdit"));
}

} // namespace lm::client
