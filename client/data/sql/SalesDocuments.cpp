#include "client/data/sql/SalesDocuments.h"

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

const Statement<qint64> salesIssueLines{
    {.name = "销售出库单明细", .provider = "pXskd"}, [](qint64 id) { return goodsLines("XSKD", id); }, {1, 0}};

const Statement<qint64> salesReturnLines{
    {.name = "销售退货单明细", .provider = "pXsth"}, [](qint64 id) { return goodsLines("XSTH", id); }, {1, 0}};

const Statement<qint64> salesReceiptLines{
    {.name = "销售收款单明细", .provider = "pXssk"},
    [](qint64 id) { return QStringLiteral("select M.* from XSSK M where M.ZBID = %1 order by M.HH").arg(id); },
    {1, 0}};

const Statement<qint64> customerDetails{
    {.name = "客户资料"},
    [](qint64 id) { return QStringLiteral("select * from KH where ID = %1").arg(id); },
    {1, 0}};

} // namespace lm::client::sql
