/*
 * Builds the line queries of purchase receipts, returns and payments for one header ID. The two
 * goods documents share documentGoodsLines and only pass their line table's name, while payment
 * lines are read directly from CGFK by ZBID in line order HH.
 */
#include "client/data/sql/PurchaseDocuments.h"

#include "client/data/sql/Documents.h"

namespace lm::client::sql {

const Statement<qint64> purchaseReceiptLines{
    {.name = "采购入库单明细", .provider = "pCgsh"}, [](qint64 id) { return documentGoodsLines("CGSH", id); }, {1, 0}};

const Statement<qint64> purchaseReturnLines{
    {.name = "采购退货单明细", .provider = "pCgth"}, [](qint64 id) { return documentGoodsLines("CGTH", id); }, {1, 0}};

const Statement<qint64> purchasePaymentLines{
    {.name = "采购付款单明细", .provider = "pCgfk"},
    [](qint64 id) { return QStringLiteral("select M.* from CGFK M where M.ZBID = %1 order by M.HH").arg(id); },
    {1, 0}};

} // namespace lm::client::sql
