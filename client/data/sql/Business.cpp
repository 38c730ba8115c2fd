#include "client/data/sql/Business.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

const Statement<QString> readBillCounter{
    {.name = "单号计数器：读取"},
    [](const QString &key) { return QStringLiteral("Select MaxNo from MaxBillNo where TableName=") + SqlText::quote(key); },
    {QStringLiteral("CG200808"), QStringLiteral("O'Neil200808")}};

const Statement<QString> startBillCounter{
    {.name = "单号计数器：开始新月份", .use = Use::Execute},
    [](const QString &key) {
        return QStringLiteral("INSERT into MaxBillNo(TableName,MaxNo) VALUES (") + SqlText::quote(key)
               + QStringLiteral(",2)");
    },
    {QStringLiteral("O'Neil200808")}};

const Statement<QString, QVariant, qint64> advanceBillCounter{
    {.name = "单号计数器：前进", .use = Use::Execute},
    [](const QString &key, const QVariant &read, qint64 next) {
        const QString condition =
            read.isNull() ? QStringLiteral("MaxNo IS NULL") : QStringLiteral("MaxNo = ") + SqlText::literal(read);
        return QStringLiteral("update MaxBillNo set MaxNo = %1 where TableName = %2 and %3")
            .arg(next)
            .arg(SqlText::quote(key), condition);
    },
    {{QStringLiteral("O'Neil200808"), QVariant(), 2}, {QStringLiteral("CG200808"), QVariant(qint64(4)), 5}}};

const Statement<qint64, QString, qint64> stockOnHand{
    {.name = "库存数量"},
    [](qint64 itemId, const QString &date, qint64 warehouseId) {
        return QStringLiteral(
                   " select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =%1 and RQ <= %2  and CKID = %3  ")
            .arg(itemId)
            .arg(SqlText::dateLiteral(date))
            .arg(warehouseId);
    },
    {{1, QStringLiteral("2008-08-15"), 1}}};

const Statement<QString> codeList{
    {.name = "代码表条目"},
    [](const QString &name) {
        return QStringLiteral(" select TypeName from Pub_Project  where ParentCode = "
                              "(select ItemType from Pub_Project where TypeName=")
               + SqlText::quote(name) + u')';
    },
    {QStringLiteral("计量单位"), QStringLiteral("O'Brien")}};

} // namespace lm::client::sql
