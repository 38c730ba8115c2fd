#include "client/data/sql/PurchaseDocuments.h"

namespace lm::client::sql {

namespace {

QString goodsLines(const char *table, qint64 id)
{
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from %1 M "
                          "inner join HP H on M.HPID = H.ID where M.ZBID = %2 order by M.HH")
        .arg(QLatin1String(table))
        .arg(id);
}

} // namespace

const Statement<qint64> purchaseReceiptLines{
    {.name = "采购入库单明细", .provider = "pCgsh"}, [](qint64 id) { return goodsLines("CGSH", id); }, {1, 0}};

const Statement<qint64> purchaseReturnLines{
    {.name = "采购退货单明细", .provider = "pCgth"}, [](qint64 id) { return goodsLines("CGTH", id); }, {1, 0}};

const Statement<qint64> purchasePaymentLines{
    {.name = "采购付款单明细", .provider = "pCgfk"},
    [](qint64 id) { return QStringLiteral("select M.* from CGFK M where M.ZBID = %1 order by M.HH").arg(id); },
    {1, 0}};

} // namespace lm::client::sql
