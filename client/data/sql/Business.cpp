/*
 * Builds the stock and code-list SQL text from numbers, a date literal and quoted text.
 */
#include "client/data/sql/Business.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

const Statement<qint64, QString, qint64> stockOnHand{
    {.name = "库存数量"},
    [](qint64 itemId, const QString &date, qint64 warehouseId) {
        // flag signs each ledger quantity, so the sum nets the movements. RQ <= makes the date
        // inclusive, and when no row matches the sum is null.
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
