#include "client/data/sql/InventoryDocuments.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

namespace {

QString stockLines(const char *lineTable, qint64 headerId)
{
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from ")
           + QLatin1String(lineTable) + QStringLiteral(" M inner join HP H on M.HPID = H.ID where M.ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

} // namespace

const Statement<qint64> materialIssueLines{
    {.name = "领料单明细", .provider = "pLl"}, [](qint64 id) { return stockLines("LL", id); }, {1, 0}};

const Statement<qint64> materialReturnLines{
    {.name = "退料单明细", .provider = "pTl"}, [](qint64 id) { return stockLines("TL", id); }, {1, 0}};

const Statement<qint64> productReceiptLines{
    {.name = "产品进仓单明细", .provider = "pCpjc"}, [](qint64 id) { return stockLines("CPJC", id); }, {1, 0}};

const Statement<qint64> stockCountLines{
    {.name = "盘盈盘亏调整单明细", .provider = "pKcpd"}, [](qint64 id) { return stockLines("KCPD", id); }, {1, 0}};

const Statement<qint64> warehouseTransferLines{
    {.name = "仓库调拨单明细", .provider = "pCkdb"}, [](qint64 id) { return stockLines("CKDB", id); }, {1, 0}};

const Statement<qint64> otherStockChangeLines{
    {.name = "其它库存变动明细", .provider = "pQtkcbd"}, [](qint64 id) { return stockLines("QTKCBD", id); }, {1, 0}};

const Statement<double, qint64, qint64> returnedGoodsPrice{
    {.name = "其它库存变动：退还货品价格", .use = Use::Execute},
    [](double price, qint64 headerId, qint64 itemId) {
        return QStringLiteral("update THGC set DJ = ") + SqlText::literal(price) + QStringLiteral(" where ZBID = ")
               + QString::number(headerId) + QStringLiteral(" and HPID = ") + QString::number(itemId);
    },
    {{2.5, 1, 1}}};

} // namespace lm::client::sql
