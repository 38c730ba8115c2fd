/*
 * Builds the sales document statements: issue and return lines come from documentGoodsLines with
 * their line table, receipt lines are read directly by ZBID in HH order, and the customer row is
 * read by ID. Each ID is written into the text as a number.
 */
#include "client/data/sql/SalesDocuments.h"

#include "client/data/sql/Documents.h"

namespace lm::client::sql {

const Statement<qint64> salesIssueLines{
    {.name = "销售出库单明细", .provider = "pXskd"}, [](qint64 id) { return documentGoodsLines("XSKD", id); }, {1, 0}};

const Statement<qint64> salesReturnLines{
    {.name = "销售退货单明细", .provider = "pXsth"}, [](qint64 id) { return documentGoodsLines("XSTH", id); }, {1, 0}};

const Statement<qint64> salesReceiptLines{
    {.name = "销售收款单明细", .provider = "pXssk"},
    [](qint64 id) { return QStringLiteral("select M.* from XSSK M where M.ZBID = %1 order by M.HH").arg(id); },
    {1, 0}};

const Statement<qint64> customerDetails{
    {.name = "客户资料"},
    [](qint64 id) { return QStringLiteral("select * from KH where ID = %1").arg(id); },
    {1, 0}};

} // namespace lm::client::sql
