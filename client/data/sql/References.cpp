/*
 * Builds the counts that are checked before a catalogue row is deleted. Each statement joins one "
 * select count(*) ..." per referencing table or column. Partners, item types, departments,
 * accounts and income or expense categories take their lists of uses through countsOfUses; the
 * rest pass literal count prefixes to counts.
 */
#include "client/data/sql/References.h"

#include "client/data/SqlText.h"
#include "client/data/sql/Accounts.h"
#include "client/data/sql/BaseData.h"
#include "client/data/sql/Partners.h"

namespace lm::client::sql {

namespace {

// Each count ends with "= ", the row's value follows it.
QString counts(std::initializer_list<const char *> each, const QString &value)
{
    // The value is pasted after every prefix, so prefixes "a = " and "b = " with 7 give "a = 7
    // union b = 7".
    QStringList parts;
    for (const char *count : each)
        parts.append(QString::fromLatin1(count) + value);
    return parts.join(QStringLiteral(" union "));
}

} // namespace

const Statement<qint64> itemReferences{
    {.name = "引用检查：货品"},
    [](qint64 id) {
        // One count for each line table that names the item in hpid: CGSH, XSKD and KCPD.
        return counts({" select count(*) from CGSH where hpid = ", " select count(*) from XSKD where hpid = ",
                       " select count(*) from KCPD where hpid = "},
                      QString::number(id));
    },
    {1}};

const Statement<qint64> itemCategoryReferences{
    {.name = "引用检查：货品类别"},
    [](qint64 id) { return counts({" select count(*) from HP where hplbid = "}, QString::number(id)); },
    {1}};

// These are the same document headers, from kCustomerUses, that keep deleteUnusedCustomer from
// deleting.
const Statement<qint64> customerReferences{
    {.name = "引用检查：客户"},
    [](qint64 id) { return countsOfUses(kCustomerUses, id); },
    {1}};

const Statement<qint64> warehouseReferences{
    {.name = "引用检查：仓库"},
    [](qint64 id) {
        // A transfer names a warehouse twice, as DCCID and as DRCID, so each column gets its own
        // count.
        return counts({" select count(*) from CGSHZB where ckid = ", " select count(*) from LLZB where ckid = ",
                       " select count(*) from KCPDZB where ckid = ", " select count(*) from CKDBZB where DCCID = ",
                       " select count(*) from CKDBZB where DRCID = "},
                      QString::number(id));
    },
    {1}};

const Statement<qint64> supplierReferences{
    {.name = "引用检查：供应商"},
    [](qint64 id) { return countsOfUses(kSupplierUses, id); },
    {1}};

const Statement<qint64> itemTypeReferences{
    {.name = "引用检查：物品类型"},
    [](qint64 id) { return countsOfUses(kItemTypeUses, id); },
    {1}};

const Statement<qint64> departmentReferences{
    {.name = "引用检查：部门"},
    [](qint64 id) { return countsOfUses(kDepartmentUses, id); },
    {1}};

const Statement<QString> userGroupReferences{
    {.name = "引用检查：用户组"},
    [](const QString &group) { return counts({" select count(*) from AppUser where gName = "}, SqlText::quote(group)); },
    {QStringLiteral("系统管理员"), QStringLiteral("O'Neil")}};

const Statement<qint64> moneyAccountReferences{
    {.name = "引用检查：帐户"},
    [](qint64 id) { return countsOfUses(kMoneyAccountUses, id); },
    {1}};

const Statement<qint64> incomeExpenseCategoryReferences{
    {.name = "引用检查：收支类别"},
    [](qint64 id) { return countsOfUses(kIncomeExpenseCategoryUses, id); },
    {1}};

} // namespace lm::client::sql
