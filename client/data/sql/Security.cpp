#include "client/data/sql/Security.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

namespace {

// The menu entries of a group, as a subquery.
QString menusOf(const QString &group)
{
    return QStringLiteral("select mName from AppGroupMenu where gName = ") + SqlText::quote(group);
}

// Whether the action row A is held by the group: one of its menu entries, not withdrawn.
QString holds(const QString &group, const QString &alias)
{
    return QStringLiteral("(A.mName in (") + menusOf(group) + QStringLiteral(") and not exists (select 1 from AppGroupAction ")
           + alias + QStringLiteral(" where ") + alias + QStringLiteral(".gName = ") + SqlText::quote(group) + QStringLiteral(" and ")
           + alias + QStringLiteral(".mName = A.mName and ") + alias + QStringLiteral(".aName = A.aName))");
}

} // namespace

const Statement<> userGroupNames{
    {.name = "用户：组别列表"},
    [] { return QStringLiteral("select gName from AppUserGroup"); }};

const Statement<qint64> groupOfUser{
    {.name = "用户：操作员的组别"},
    [](qint64 userId) { return QStringLiteral("select gName from AppUser where ID = ") + QString::number(userId); },
    {1, -1}};

const Statement<QString, QString> menusBeyondGroup{
    {.name = "用户：组别菜单超出"},
    [](const QString &group, const QString &operatorGroup) {
        return QStringLiteral("select count(*) from AppGroupMenu where gName = ") + SqlText::quote(group)
               + QStringLiteral(" and mName not in (") + menusOf(operatorGroup) + QStringLiteral(")");
    },
    {{QStringLiteral("系统管理员"), QStringLiteral("出纳")}, {QStringLiteral("Sales'1"), QStringLiteral("x' or '1'='1")}}};

const Statement<QString, QString> actionsBeyondGroup{
    {.name = "用户：组别操作超出"},
    [](const QString &group, const QString &operatorGroup) {
        return QStringLiteral("select count(*) from AppAction A where ") + holds(group, QStringLiteral("D"))
               + QStringLiteral(" and not ") + holds(operatorGroup, QStringLiteral("E"));
    },
    {{QStringLiteral("系统管理员"), QStringLiteral("出纳")}, {QStringLiteral("Sales'1"), QStringLiteral("x' or '1'='1")}}};

const Statement<QString, QString> changePassword{
    {.name = "用户：更改密码", .use = Use::Execute},
    [](const QString &password, const QString &userCode) {
        return QStringLiteral("update AppUser set uPassword = ") + SqlText::quote(password)
               + QStringLiteral(" where uCode = ") + SqlText::quote(userCode);
    },
    {{QStringLiteral("a'b"), QStringLiteral("nobody")}, {QString(), QStringLiteral("x' or '1'='1")}}};

const Statement<QDate> purgeLog{
    {.name = "操作日志：删除到日期", .use = Use::Execute},
    [](const QDate &date) { return QStringLiteral("delete from AppLog where RQ <= ") + SqlText::dateLiteral(date); },
    {QDate(2000, 1, 1)}};

} // namespace lm::client::sql
