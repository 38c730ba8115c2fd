/*
 * Builds SQL text for the catalogue windows, lists and pickers. Statement objects pair a name and
 * options with a lambda from arguments to SQL, and free functions return " and ..." pieces that
 * callers append to a where clause. The tree deletes add childless and, for departments and item
 * categories, unusedCondition, so the check and the delete run as one statement.
 */
#include "client/data/sql/BaseData.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

QString auditStateCondition(AuditFilter filter, int auditLevels)
{
    // With 2 audit levels, Draft gives " and coalesce(uFlag, 0) <> 2", Audited gives " and
    // uFlag=2", and All gives an empty string.
    switch (filter) {
    case AuditFilter::Draft:
        // A document stored without an audit level has passed none: it is a draft.
        return QStringLiteral(" and coalesce(uFlag, 0) <> ") + QString::number(auditLevels);
    case AuditFilter::Audited:
        return QStringLiteral(" and uFlag=") + QString::number(auditLevels);
    case AuditFilter::All:
        break;
    }
    return QString();
}

QString typedTextCondition(const QString &column, const QString &typed, bool anywhere)
{
    // Typed "ab" gives the pattern "%ab%" when anywhere is set and "ab%" when it is not;
    // SqlText::like builds the comparison for the column.
    return QStringLiteral(" and ") + SqlText::like(column, (anywhere ? QStringLiteral("%") : QString()) + typed + QLatin1Char('%'));
}

QString categoryClassCondition(bool expense)
{
    // Any nonzero SRL counts as income, matching the CASE texts of the category lists.
    return expense ? QStringLiteral(" and SRZCLB.SRL = 0") : QStringLiteral(" and SRZCLB.SRL <> 0");
}

const Statement<QString, QString, QString> catalogueValueRows{
    {.name = "重复检查：资料字段"},
    [](const QString &table, const QString &column, const QString &text) {
        // The table and column go into the text as given; only the compared text is quoted.
        return QStringLiteral("select ") + column + QStringLiteral(" from ") + table + QStringLiteral(" where ")
               + column + QStringLiteral(" = ") + SqlText::quote(text);
    },
    {{QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("总部")},
     {QStringLiteral("ZH"), QStringLiteral("MC"), QStringLiteral("x' or '1'='1")},
     {QStringLiteral("SFKFS"), QStringLiteral("MC"), QStringLiteral("%_")}}};

const Statement<qint64> departmentsWithCode{
    {.name = "重复检查：部门代码"},
    [](qint64 id) { return QStringLiteral("select ID from BM where ID = ") + QString::number(id); },
    {1, 999}};

const Statement<qint64> itemTypesWithCode{
    {.name = "重复检查：货品类别代码"},
    [](qint64 code) { return QStringLiteral("select ItemType from Pub_ItemType where ItemType = ") + QString::number(code); },
    {1, 999}};

const Statement<QString> projectEntriesNamed{
    {.name = "重复检查：选项名称"},
    [](const QString &name) {
        return QStringLiteral("select ItemType, TypeName from Pub_Project where TypeName = ") + SqlText::quote(name);
    },
    {QStringLiteral("个"), QStringLiteral("x' or '1'='1")}};

const Statement<> nextProjectCode{
    {.name = "选项基本资料：下一代码"},
    [] { return QStringLiteral("select coalesce(max(ItemType), 0) + 1 from Pub_Project"); }};

namespace {

// " and not exists" a row of the table, other than the row itself, whose parent is the row.
QString childless(const char *table, const char *key, qint64 code)
{
    // The first arg fills %1 and %2 and leaves %3, which the second arg fills in both places. BM,
    // ID and 7 give " and not exists (select 1 from BM C where C.ParentCode = 7 and C.ID <> 7)".
    return QStringLiteral(" and not exists (select 1 from %1 C where C.ParentCode = %3 and C.%2 <> %3)")
        .arg(QLatin1String(table), QLatin1String(key))
        .arg(code);
}

} // namespace

const Statement<QString, QString> treeParents{
    {.name = "树形资料：上级"},
    [](const QString &table, const QString &key) {
        return QStringLiteral("select ") + key + QStringLiteral(", ParentCode from ") + table;
    },
    {{QStringLiteral("BM"), QStringLiteral("ID")},
     {QStringLiteral("Pub_ItemType"), QStringLiteral("ItemType")},
     {QStringLiteral("Pub_Project"), QStringLiteral("ItemType")}}};

const Statement<QString, QString, qint64> treeChildCount{
    {.name = "树形资料：下级数"},
    [](const QString &table, const QString &key, qint64 code) {
        // A root that names itself as its parent is not counted as its own child, so it counts 0
        // when nothing else hangs under it.
        return QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ParentCode = ")
               + QString::number(code) + QStringLiteral(" and ") + key + QStringLiteral(" <> ") + QString::number(code);
    },
    {{QStringLiteral("BM"), QStringLiteral("ID"), 1},
     {QStringLiteral("Pub_ItemType"), QStringLiteral("ItemType"), 1},
     {QStringLiteral("Pub_Project"), QStringLiteral("ItemType"), 1}}};

const Statement<qint64> deleteUnusedDepartment{
    {.name = "删除无下级未使用的部门", .use = Use::Execute},
    [](qint64 id) {
        // For ID 7 the row is deleted only when BM has no child of 7 and no entry of
        // kDepartmentUses refers to 7.
        return QStringLiteral("delete from BM where ID = ") + QString::number(id) + childless("BM", "ID", id)
               + unusedCondition(kDepartmentUses, id);
    },
    {9999}};

const Statement<qint64> deleteUnusedItemType{
    {.name = "删除无下级未使用的货品类别", .use = Use::Execute},
    [](qint64 code) {
        return QStringLiteral("delete from Pub_ItemType where ItemType = ") + QString::number(code)
               + childless("Pub_ItemType", "ItemType", code) + unusedCondition(kItemTypeUses, code);
    },
    {9999}};

const Statement<qint64> deleteChildlessProjectEntry{
    {.name = "删除无下级的选项", .use = Use::Execute},
    [](qint64 code) {
        // Code-list entries are checked for children only, not for uses.
        return QStringLiteral("delete from Pub_Project where ItemType = ") + QString::number(code)
               + childless("Pub_Project", "ItemType", code);
    },
    {9999}};

const Statement<QString> incomeExpenseCategoryChoices{
    {.name = "选择收支类别", .provider = "pSrzclb"},
    [](const QString &condition) {
        // "where 1=1" lets an empty condition list every category and lets any piece that starts
        // with " and" attach as it is.
        return QStringLiteral("select SRZCLB.*, CASE WHEN SRZCLB.SRL <> 0 THEN '收入类' ELSE '支出类' END as aSRL "
                              "from SRZCLB where 1=1")
               + condition + QStringLiteral(" order by SRZCLB.BH");
    },
    {QString(), categoryClassCondition(true), typedTextCondition(QStringLiteral("SRZCLB.MC"), QStringLiteral("x' or '1'='1"), true)}};

const Statement<> warehouseChoices{
    {.name = "多选：仓库"},
    [] { return QStringLiteral("select ID as id, MC as mc from CK order by ID"); }};

const Statement<> customerChoices{
    {.name = "多选：客户"},
    [] { return QStringLiteral("select ID as id, MC as mc from KH order by ID"); }};

const Statement<> supplierChoices{
    {.name = "多选：供应商"},
    [] { return QStringLiteral("select ID as id, MC as mc from GYS order by ID"); }};

} // namespace lm::client::sql
