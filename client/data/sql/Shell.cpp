#include "client/data/sql/Shell.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

const Statement<QString> loginUser{
    {.name = "登录用户"},
    [](const QString &code) { return QStringLiteral("select * from AppUser where uCode = ") + SqlText::quote(code); },
    {QStringLiteral("sys"), QStringLiteral("O'Neil")}};

const Statement<QString> groupRights{
    {.name = "用户组权限", .provider = "pTmpl"},
    [](const QString &group) {
        return QStringLiteral("select * from Sys_GroupFuncRight where UserGroupNo = ") + SqlText::quote(group);
    },
    {QStringLiteral("系统管理员"), QStringLiteral("O'Neil")}};

const Statement<> defaultWarehouse{
    {.name = "默认仓库"},
    [] { return QStringLiteral("select ID from CK order by XH limit 1"); }};

const Statement<> defaultPriceGrade{
    {.name = "默认价格等级"},
    [] { return QStringLiteral("select ID from SJZL order by XH limit 1"); }};

} // namespace lm::client::sql
