/*
 * Defines statements on a table whose name the caller passes in. Every builder splices that name
 * into the text as it stands, and none of them quotes it. Each statement registers itself with its
 * samples when it is constructed.
 */
#include "client/data/sql/Tables.h"

namespace lm::client::sql {

const Statement<QString> tableRows{
    {.name = "表的全部行"},
    [](const QString &table) { return QStringLiteral("select * from ") + table; },
    {QStringLiteral("AppSelect")}};

const Statement<QString> deleteAllRows{
    {.name = "清空表", .use = Use::Execute},
    [](const QString &table) { return QStringLiteral("delete from ") + table; },
    {QStringLiteral("Inv_ItemList")}};

const Statement<QString, QStringList, QStringList> scriptRow{
    {.name = "表脚本的一行", .use = Use::Execute},
    [](const QString &table, const QStringList &columns, const QStringList &values) {
        // The values must already be SQL literals, so Null and doubled quotes pass through
        // unchanged. The second sample builds "insert into DQ(ID,MC) Values(91,Null) ", trailing
        // blank included.
        return QStringLiteral("insert into ") + table + u'(' + columns.join(u',') + QStringLiteral(") ")
               + QStringLiteral("Values(") + values.join(u',') + QStringLiteral(") ");
    },
    {{QStringLiteral("DQ"), {QStringLiteral("ID"), QStringLiteral("MC")}, {QStringLiteral("90"), QStringLiteral("'O''Neil'")}},
     {QStringLiteral("DQ"), {QStringLiteral("ID"), QStringLiteral("MC")}, {QStringLiteral("91"), QStringLiteral("Null")}}}};

const Statement<QString> nextFreeId{
    {.name = "下一个空闲编号"},
    [](const QString &table) {
        // coalesce turns the null max of a table with no positive ID into 1. IDs of 0 or below are
        // ignored, so IDs 3 and -1 give 4, and only -1 gives 1.
        return QStringLiteral("select coalesce(max(ID)+1, 1) from ") + table + QStringLiteral(" where ID > 0");
    },
    {QStringLiteral("ZH")}};

} // namespace lm::client::sql
