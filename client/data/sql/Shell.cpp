/*
 * Defines the statements the shell sends. Each one pairs a builder, which turns typed arguments
 * into SQL text, with sample arguments. Because every statement registers itself when it is
 * constructed, the compatibility suite can build each one from its samples.
 */
#include "client/data/sql/Shell.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

const Statement<QString> groupRights{
    {.name = "用户组权限", .provider = "pTmpl"},
    [](const QString &group) {
        // The group code is passed through SqlText::quote, and the second sample holds an
        // apostrophe, so the suite also builds a text that needs quoting.
        return QStringLiteral("select * from Sys_GroupFuncRight where UserGroupNo = ") + SqlText::quote(group);
    },
    {QStringLiteral("系统管理员"), QStringLiteral("O'Neil")}};

const Statement<> defaultWarehouse{
    {.name = "默认仓库"},
    [] { return QStringLiteral("select ID from CK order by XH limit 1"); }};

const Statement<> defaultPriceGrade{
    {.name = "默认价格等级"},
    [] { return QStringLiteral("select ID from SJZL order by XH limit 1"); }};

const Statement<QString, qint64> demoRowsFrom{
    {.name = "演示数据目录的行数"},
    [](const QString &table, qint64 firstId) {
        // The table name is spliced in unquoted, and the ID goes in as a formatted number.
        return QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ID >= ") + QString::number(firstId);
    },
    {{QStringLiteral("BM"), 2}, {QStringLiteral("ZH"), 1}}};

} // namespace lm::client::sql
