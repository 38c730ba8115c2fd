/*
 * Defines the line statements of the six inventory document kinds, each one documentGoodsLines
 * over its own line table, and the update that writes a returned item's price into THGC.
 */
#include "client/data/sql/InventoryDocuments.h"

#include "client/data/SqlText.h"
#include "client/data/sql/Documents.h"

namespace lm::client::sql {

const Statement<qint64> materialIssueLines{
    {.name = "领料单明细", .provider = "pLl"}, [](qint64 id) { return documentGoodsLines("LL", id); }, {1, 0}};

const Statement<qint64> materialReturnLines{
    {.name = "退料单明细", .provider = "pTl"}, [](qint64 id) { return documentGoodsLines("TL", id); }, {1, 0}};

const Statement<qint64> productReceiptLines{
    {.name = "产品进仓单明细", .provider = "pCpjc"}, [](qint64 id) { return documentGoodsLines("CPJC", id); }, {1, 0}};

const Statement<qint64> stockCountLines{
    {.name = "盘盈盘亏调整单明细", .provider = "pKcpd"}, [](qint64 id) { return documentGoodsLines("KCPD", id); }, {1, 0}};

const Statement<qint64> warehouseTransferLines{
    {.name = "仓库调拨单明细", .provider = "pCkdb"}, [](qint64 id) { return documentGoodsLines("CKDB", id); }, {1, 0}};

const Statement<qint64> otherStockChangeLines{
    {.name = "其它库存变动明细", .provider = "pQtkcbd"}, [](qint64 id) { return documentGoodsLines("QTKCBD", id); }, {1, 0}};

const Statement<double, qint64, qint64> returnedGoodsPrice{
    {.name = "其它库存变动：退还货品价格", .use = Use::Execute},
    [](double price, qint64 headerId, qint64 itemId) {
        // Changes every THGC row of that header and item, so each returned row of the item gets
        // the same price; when no row matches, nothing changes.
        return QStringLiteral("update THGC set DJ = ") + SqlText::literal(price) + QStringLiteral(" where ZBID = ")
               + QString::number(headerId) + QStringLiteral(" and HPID = ") + QString::number(itemId);
    },
    {{2.5, 1, 1}}};

} // namespace lm::client::sql
