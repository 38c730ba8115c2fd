/*
 * Builds the query texts of the cash vouchers. Both line statements share voucherLines and differ
 * only in the line table; the category lookup quotes the typed code before it goes into the text.
 */
#include "client/data/sql/CashDocuments.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

namespace {

// The inner join on SRZCLB leaves out a line whose SRZCLBID names no category. For header 7 of
// FYKZ the text ends "where M.ZBID = 7 order by M.HH".
QString voucherLines(const char *lineTable, qint64 headerId)
{
    return QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC from ") + QLatin1String(lineTable)
           + QStringLiteral(" M inner join SRZCLB L on M.SRZCLBID = L.ID where M.ZBID = ") + QString::number(headerId)
           + QStringLiteral(" order by M.HH");
}

} // namespace

const Statement<qint64> expenseVoucherLines{
    {.name = "费用开支明细", .provider = "pFykz"},
    [](qint64 headerId) { return voucherLines("FYKZ", headerId); },
    {1, 0}};

const Statement<qint64> incomeVoucherLines{
    {.name = "其它收入明细", .provider = "pQtsr"},
    [](qint64 headerId) { return voucherLines("QTSR", headerId); },
    {1, 0}};

const Statement<QString> categoryWithCode{
    {.name = "收支类别：按编号查找"},
    [](const QString &code) { return QStringLiteral("select * from SRZCLB where BH = ") + SqlText::quote(code); },
    {QStringLiteral("201"), QStringLiteral("x' or '1'='1")}};

} // namespace lm::client::sql
