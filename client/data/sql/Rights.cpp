/*
 * Builds the SQL text of the rights statements: the cached company settings, a group's department,
 * the department tree, an object's grants, and the warehouses, departments and staff visible in a
 * DepartmentScope. Group and object names always go through SqlText::quote. The scope becomes SQL
 * in two steps: idList turns it into the inside of an "in (...)" list, and inScope wraps that in a
 * where clause, or adds nothing for the full scope. scopeSource wraps a finished scope select as
 * the derived table C.
 */
#include "client/data/sql/Rights.h"

#include "client/data/SqlText.h"

#include <QStringList>

namespace lm::client::sql {

QString DepartmentScope::idList() const
{
    // The full scope is a subquery, not a list, so it follows the BM rows as they stand when the
    // statement runs.
    if (all)
        return QStringLiteral("select ID from BM");
    if (ids.isEmpty())
        return QStringLiteral("-1");
    // For ids {1, 2} the result is "1,2".
    QStringList texts;
    for (qint64 id : ids)
        texts << QString::number(id);
    return texts.join(QLatin1Char(','));
}

QString scopeSource(const QString &scopeQuery)
{
    // For example, "select * from CK" becomes "(select * from CK) C".
    return QStringLiteral("(") + scopeQuery + QStringLiteral(") C");
}

namespace {

// The condition on a department column: none for the full scope.
QString inScope(const DepartmentScope &scope, const char *column)
{
    // With no condition, rows whose department column is null also show; any "in" condition drops
    // them.
    if (scope.all)
        return QString();
    // For kSome and column "F1" this gives " where F1 in (1,2)".
    return QStringLiteral(" where ") + QLatin1String(column) + QStringLiteral(" in (") + scope.idList() + QStringLiteral(")");
}

// These three scopes cover each branch of idList and inScope: all, an empty list and a list of
// IDs.
const DepartmentScope kAll;
const DepartmentScope kNone{false, {}};
const DepartmentScope kSome{false, {1, 2}};

} // namespace

const Statement<> rightsCompanySettings{
    {.name = "权限持有者的公司设置"},
    [] {
        return QStringLiteral("select fAuditNum, fExportModalFile, fExportModalRow, fExcelPageSetup from CompanyInfo");
    }};

const Statement<QString> groupDepartment{
    {.name = "用户组的部门"},
    [](const QString &group) {
        // With "limit 1", at most one bmid comes back even when several rows share the group name.
        return QStringLiteral("select bmid from AppUserGroup where gName = ") + SqlText::quote(group)
               + QStringLiteral(" limit 1");
    },
    {QStringLiteral("系统管理员"), QStringLiteral("O'Neil")}};

const Statement<> departmentParents{
    {.name = "部门及上级"},
    [] { return QStringLiteral("select ID, ParentCode, MC from BM"); }};

const Statement<QString, QString> objectRights{
    {.name = "对象权限项"},
    [](const QString &group, const QString &object) {
        return QStringLiteral("select FuncItems from Sys_GroupFuncRight where UserGroupNo = ") + SqlText::quote(group)
               + QStringLiteral(" and ObjectName = ") + SqlText::quote(object);
    },
    {{QStringLiteral("系统管理员"), QStringLiteral("frmCgdd")}, {QStringLiteral("O'Neil"), QStringLiteral("a'b")}}};

const Statement<DepartmentScope> warehousesInScope{
    {.name = "可见仓库", .provider = "pCk"},
    [](const DepartmentScope &scope) {
        // inScope puts its where clause before "order by", which SQL requires.
        return QStringLiteral("select * from CK") + inScope(scope, "F1") + QStringLiteral(" order by XH");
    },
    {kAll, kNone, kSome}};

const Statement<DepartmentScope> departmentsInScope{
    {.name = "可见部门", .provider = "pBm"},
    [](const DepartmentScope &scope) {
        // The left join keeps a department whose ParentCode matches no ID, with ParentName null.
        // The scope filters B.ID, the department itself, not its parent.
        return QStringLiteral("SELECT A.MC AS ParentName, B.* FROM BM AS B LEFT JOIN BM AS A ON B.ParentCode = A.ID")
               + inScope(scope, "B.ID");
    },
    {kAll, kNone, kSome}};

const Statement<DepartmentScope> staffNamesInScope{
    {.name = "可见职员姓名"},
    [](const DepartmentScope &scope) {
        return QStringLiteral("select XM from YG") + inScope(scope, "BMID") + QStringLiteral(" order by XM");
    },
    {kAll, kNone, kSome}};

} // namespace lm::client::sql
