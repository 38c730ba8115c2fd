/*
 * Builds the SQL of the user, group, grant and log windows. Free text goes through SqlText::quote,
 * a user ID through QString::number, and dates through dateLiteral or a yyyy-MM-dd string. menusOf
 * and holds are the building blocks of the "beyond" counts: a group holds an action when the
 * action's menu is among the group's AppGroupMenu entries and no AppGroupAction row of that group
 * withdraws it. The grant statements read and write only rows carrying companyCode.
 */
#include "client/data/sql/Security.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

namespace {

// The company code of every grant row.
QString companyCode()
{
    // functionTreeOfGroup, deleteGroupGrants and insertGroupGrant all use this code, so changing
    // it changes which grant rows each of them sees.
    return SqlText::quote(QStringLiteral("LM"));
}

// The menu entries of a group, as a subquery.
QString menusOf(const QString &group)
{
    return QStringLiteral("select mName from AppGroupMenu where gName = ") + SqlText::quote(group);
}

// Whether the action row A is held by the group: one of its menu entries, not withdrawn.
QString holds(const QString &group, const QString &alias)
{
    // The alias names this call's AppGroupAction row. actionsBeyondGroup calls holds twice in one
    // statement, with D and E, so each "not exists" refers to its own row while A stays the outer
    // AppAction row. Example: holds(G, "D") gives "(A.mName in (select mName from AppGroupMenu
    // where gName = quote(G)) and not exists (select 1 from AppGroupAction D where D.gName =
    // quote(G) and D.mName = A.mName and D.aName = A.aName))".
    return QStringLiteral("(A.mName in (") + menusOf(group) + QStringLiteral(") and not exists (select 1 from AppGroupAction ")
           + alias + QStringLiteral(" where ") + alias + QStringLiteral(".gName = ") + SqlText::quote(group) + QStringLiteral(" and ")
           + alias + QStringLiteral(".mName = A.mName and ") + alias + QStringLiteral(".aName = A.aName))");
}

} // namespace

const Statement<> userGroupNames{
    {.name = "用户：组别列表"},
    [] { return QStringLiteral("select gName from AppUserGroup order by gName"); }};

const Statement<qint64> groupOfUser{
    {.name = "用户：操作员的组别"},
    [](qint64 userId) { return QStringLiteral("select gName from AppUser where ID = ") + QString::number(userId); },
    {1, -1}};

const Statement<QString, QString> menusBeyondGroup{
    {.name = "用户：组别菜单超出"},
    [](const QString &group, const QString &operatorGroup) {
        // A count of 0 means every menu entry of the offered group is also one of the operator's
        // group.
        return QStringLiteral("select count(*) from AppGroupMenu where gName = ") + SqlText::quote(group)
               + QStringLiteral(" and mName not in (") + menusOf(operatorGroup) + QStringLiteral(")");
    },
    {{QStringLiteral("系统管理员"), QStringLiteral("出纳")}, {QStringLiteral("Sales'1"), QStringLiteral("x' or '1'='1")}}};

const Statement<QString, QString> actionsBeyondGroup{
    {.name = "用户：组别操作超出"},
    [](const QString &group, const QString &operatorGroup) {
        // Each AppAction row counted is held by the offered group and not held by the operator's
        // group.
        return QStringLiteral("select count(*) from AppAction A where ") + holds(group, QStringLiteral("D"))
               + QStringLiteral(" and not ") + holds(operatorGroup, QStringLiteral("E"));
    },
    {{QStringLiteral("系统管理员"), QStringLiteral("出纳")}, {QStringLiteral("Sales'1"), QStringLiteral("x' or '1'='1")}}};

const Statement<QString, QString> changePassword{
    {.name = "用户：更改密码", .use = Use::Execute},
    [](const QString &password, const QString &userCode) {
        // The condition is on uCode, so every row with that code gets the new password.
        return QStringLiteral("update AppUser set uPassword = ") + SqlText::quote(password)
               + QStringLiteral(" where uCode = ") + SqlText::quote(userCode);
    },
    {{QStringLiteral("a'b"), QStringLiteral("nobody")}, {QString(), QStringLiteral("x' or '1'='1")}}};

const Statement<QDate> purgeLog{
    {.name = "操作日志：删除到日期", .use = Use::Execute},
    [](const QDate &date) { return QStringLiteral("delete from AppLog where RQ <= ") + SqlText::dateLiteral(date); },
    {QDate(2000, 1, 1)}};

const Statement<QString> functionTreeOfGroup{
    {.name = "权限分配：功能树"},
    [](const QString &group) {
        // The company and group filters sit inside the joined subquery, not in a where clause, so
        // a node with no grant keeps its row with U's columns null.
        return QStringLiteral("select F.FuncNodeNo, F.FuncNodeName, F.PrevNodeNo, F.ObjectType, F.ObjectName, "
                              "U.UserGroupNo, U.FuncItems from Sys_FuncTree_erp F left outer join "
                              "(select * from Sys_GroupFuncRight where CompanyCode = ")
               + companyCode() + QStringLiteral(" and UserGroupNo = ") + SqlText::quote(group)
               + QStringLiteral(") U on F.FuncNodeNo = U.FuncNodeNo order by F.FuncNodeNo");
    },
    {QStringLiteral("系统管理员"), QStringLiteral("Sales'1")}};

const Statement<QString> functionItemsOfType{
    {.name = "权限分配：功能项目"},
    [](const QString &objectType) {
        return QStringLiteral("select FuncItemNo, FuncItemName, PrevItemNo, FuncItemDesc from Sys_FuncItem where ObjectType = ")
               + SqlText::quote(objectType);
    },
    {QStringLiteral("Bill"), QStringLiteral("x' or '1'='1")}};

const Statement<QString> deleteGroupGrants{
    {.name = "权限分配：删除组别权限", .use = Use::Execute},
    [](const QString &group) {
        // Only the group's rows under companyCode are deleted.
        return QStringLiteral("delete from Sys_GroupFuncRight where CompanyCode = ") + companyCode()
               + QStringLiteral(" and UserGroupNo = ") + SqlText::quote(group);
    },
    {QStringLiteral("没有的组"), QStringLiteral("x' or '1'='1")}};

const Statement<QString, QString, QString, QString, QDate> insertGroupGrant{
    {.name = "权限分配：写入权限", .use = Use::Execute},
    [](const QString &group, const QString &node, const QString &object, const QString &items, const QDate &date) {
        // The values are positional, in this order: company code, group, node, object, items,
        // date. They must match the column order of Sys_GroupFuncRight. The date is written as a
        // quoted string of four-digit year, month and day.
        return QStringLiteral("insert into Sys_GroupFuncRight values(") + companyCode() + QStringLiteral(", ")
               + SqlText::quote(group) + QStringLiteral(", ") + SqlText::quote(node) + QStringLiteral(", ")
               + SqlText::quote(object) + QStringLiteral(", ") + SqlText::quote(items) + QStringLiteral(", ")
               + SqlText::quote(date.toString(QStringLiteral("yyyy-MM-dd"))) + QStringLiteral(")");
    },
    {{QStringLiteral("样例组'1"), QStringLiteral("0101"), QStringLiteral("mnuZh"), QStringLiteral("Insert,Delete"),
      QDate(2024, 3, 5)}}};

const Statement<QString> deleteUserGroup{
    {.name = "权限分配：删除组别", .use = Use::Execute},
    [](const QString &group) { return QStringLiteral("delete from AppUserGroup where gName = ") + SqlText::quote(group); },
    {QStringLiteral("没有的组"), QStringLiteral("x' or '1'='1")}};

} // namespace lm::client::sql
