/*
 * Builds the SQL of the reference and settlement dialogs from a fixed table of the five source
 * kinds. The statements chain audited and then condition, in that order: audited supplies the only
 * where, and every later piece starts with " and ". Quantities already referenced and amounts
 * already settled are never read from the source rows; each list sums them from the target lines,
 * grouped by SRCNO, and compares them with the source totals.
 */
#include "client/data/sql/ReferenceDialogs.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

namespace {

const QList<std::pair<ReferenceSource, ReferenceTables>> &sources()
{
    // Built once, on the first call. Material issues have an empty partner column, so condition
    // never filters them by partner.
    static const QList<std::pair<ReferenceSource, ReferenceTables>> list = {
        {ReferenceSource::PurchaseOrders, {"CGDDZB", "CGDD", "CGSH", "GYSID", true}},
        {ReferenceSource::SalesOrders, {"XSDDZB", "XSDD", "XSKD", "KHID", true}},
        {ReferenceSource::PurchaseReceipts, {"CGSHZB", "CGSH", "CGTH", "GYSID", false}},
        {ReferenceSource::SalesIssues, {"XSKDZB", "XSKD", "XSTH", "KHID", false}},
        {ReferenceSource::MaterialIssues, {"LLZB", "LL", "TL", QString(), false}},
    };
    return list;
}

// The partner, date and number conditions of a document list over the header M.
QString condition(const QString &partnerColumn, const ReferenceFilter &filter)
{
    QString text;
    // An empty partner list, an invalid date or no numbers add nothing, so a default filter leaves
    // only the audit condition.
    if (!partnerColumn.isEmpty() && !filter.partners.isEmpty())
        text += QStringLiteral(" and ") + SqlText::inList(QStringLiteral("M.") + partnerColumn, filter.partners);
    if (filter.from.isValid())
        text += QStringLiteral(" and M.RQ >= ") + SqlText::dateLiteral(filter.from);
    if (filter.to.isValid())
        text += QStringLiteral(" and M.RQ <= ") + SqlText::dateLiteral(filter.to);
    if (!filter.numbers.isEmpty())
        text += QStringLiteral(" and ") + SqlText::inList(QStringLiteral("M.DJBH"), filter.numbers);
    return text;
}

QString audited(const ReferenceFilter &filter)
{
    // With auditLevels 2 this gives " where M.uFlag = 2".
    return QStringLiteral(" where M.uFlag = ") + QString::number(filter.auditLevels);
}

const ReferenceFilter kSampleFilter{{7, 8}, QDate(2008, 8, 1), QDate(2008, 8, 31), 1, {}};
const ReferenceFilter kSampleNumbers{{}, {}, {}, 2, {QStringLiteral("CS2008080001"), QStringLiteral("O'Neil")}};

// One side of a settlement list: documents of `table` whose open amount (total less cash,
// signed by `sign`) exceeds the amount settled by lines of `lineTable` under `linesHeader`.
QString settlementPart(const char *table, const char *cash, const char *partner, const char *settled,
                       bool negate, const char *lineTable, const char *linesHeader, const ReferenceFilter &filter)
{
    // Through coalesce, a null cash column or a document that no line settles counts as 0.
    const QString cashColumn = QStringLiteral("coalesce(M.%1, 0)").arg(QLatin1String(cash));
    const QString paid = QStringLiteral("coalesce(D.SJE, 0)");
    // Both sides are rounded to two decimals so that binary leftovers do not keep a settled
    // document open. Returns compare magnitudes: JE -100, cash 0 and lines summing to 100 or -100
    // give 100 > 100, which is false, so the return is left out.
    const QString open = negate ? QStringLiteral("round(abs(M.JE) - abs(%1), 2) > round(abs(%2), 2)").arg(cashColumn, paid)
                                : QStringLiteral("round(M.JE - %1, 2) > round(%2, 2)").arg(cashColumn, paid);
    // Returns show their total negated as JE with SRCKIND 0, and the others show SRCKIND 1. The
    // settled column adds the document's cash to the FKJE that lines carry in SRCNO, summed over
    // lines of any header with no audit condition.
    return QStringLiteral("select M.ID, M.DJBH, M.RQ, %1 as JE, %2 + %3 as %4, M.YWY as JSR, %5 as SRCKIND from %6 M "
                          "left join (select a.SRCNO, sum(a.FKJE) as SJE from %7 a inner join %8 b on a.ZBID = b.ID "
                          "group by a.SRCNO) D on M.DJBH = D.SRCNO")
               .arg(negate ? QStringLiteral("-M.JE") : QStringLiteral("M.JE"), cashColumn, paid, QLatin1String(settled),
                    negate ? QStringLiteral("0") : QStringLiteral("1"), QLatin1String(table), QLatin1String(lineTable),
                    QLatin1String(linesHeader))
           + audited(filter) + condition(QLatin1String(partner), filter) + QStringLiteral(" and ") + open;
}

} // namespace

const ReferenceTables &referenceTables(ReferenceSource source)
{
    // The search is linear, and a source that is not in the table falls back to the first entry,
    // the purchase orders.
    for (const auto &[kind, tables] : sources())
        if (kind == source)
            return tables;
    return sources().first().second;
}

// All three names must match, ignoring case; any other combination gives nullopt.
std::optional<ReferenceSource> referenceSourceOf(const QString &header, const QString &lines, const QString &target)
{
    for (const auto &[kind, tables] : sources())
        if (header.compare(tables.header, Qt::CaseInsensitive) == 0
            && lines.compare(tables.lines, Qt::CaseInsensitive) == 0
            && target.compare(tables.target, Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

const Statement<ReferenceSource, ReferenceFilter> referenceDocuments{
    {.name = "引用单据：单据列表"},
    [](ReferenceSource source, const ReferenceFilter &filter) {
        const ReferenceTables &t = referenceTables(source);
        // The subquery keeps numbers whose lines' summed SL exceeds what target lines carry under
        // that SRCNO. A document that was never referenced has null there, taken as 0, so it is
        // listed whenever its lines total more than 0.
        return QStringLiteral("select M.ID, M.DJBH, M.RQ, M.JE, %1 as JSR from %2 M")
                   .arg(t.order ? QStringLiteral("M.YWY") : QStringLiteral("M.JSR"), t.header)
               + audited(filter) + condition(t.partner, filter)
               + QStringLiteral(" and M.DJBH in (select a.DJBH from (select DJBH, sum(SL) as Zsl from %1 group by DJBH) a "
                                "left join (select SRCNO, sum(SL) as HaverefSL from %2 group by SRCNO) b "
                                "on a.DJBH = b.SRCNO where a.Zsl > coalesce(b.HaverefSL, 0)) order by M.RQ, M.DJBH")
                     .arg(t.lines, t.target);
    },
    {{ReferenceSource::PurchaseOrders, kSampleFilter},
     {ReferenceSource::SalesOrders, kSampleFilter},
     {ReferenceSource::PurchaseReceipts, kSampleFilter},
     {ReferenceSource::SalesIssues, kSampleNumbers},
     {ReferenceSource::MaterialIssues, kSampleFilter}}};

const Statement<ReferenceSource, QList<qint64>> referenceLines{
    {.name = "引用单据：明细列表", .provider = "pQryPub"},
    [](ReferenceSource source, const QList<qint64> &ids) {
        const ReferenceTables &t = referenceTables(source);
        // HaverefSL sums target SL per SRCNO and SRCSEQ, matched with the line's DJBH and HH. A
        // line with SL 10 and 4 referenced has 6 left and stays, while one with 10 referenced
        // drops out.
        return QStringLiteral("select M.*, C.HaverefSL, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from %1 M "
                              "left join HP H on M.HPID = H.ID "
                              "left join (select SRCNO, SRCSEQ, sum(SL) as HaverefSL from %2 group by SRCNO, SRCSEQ) C "
                              "on C.SRCNO = M.DJBH and C.SRCSEQ = M.HH where ")
                   .arg(t.lines, t.target)
               + SqlText::inList(QStringLiteral("M.ZBID"), ids)
               + QStringLiteral(" and (C.HaverefSL is null or M.SL - C.HaverefSL > 0) order by M.ZBID, M.HH");
    },
    {{ReferenceSource::PurchaseOrders, {1, 2}},
     {ReferenceSource::SalesOrders, {}},
     {ReferenceSource::PurchaseReceipts, {2008080001}},
     {ReferenceSource::SalesIssues, {1}},
     {ReferenceSource::MaterialIssues, {1}}}};

const Statement<SettlementKind, ReferenceFilter> settlementDocuments{
    {.name = "选择结算单据：单据列表"},
    [](SettlementKind kind, const ReferenceFilter &filter) {
        // Payments put returns first in the union and receipts put issues first. Ordering by
        // SRCKIND is ascending for payments, so returns (0) lead, and descending for receipts, so
        // issues (1) lead; ties are ordered by ID.
        const bool payment = kind == SettlementKind::PurchasePayment;
        const QString parts =
            payment ? settlementPart("CGTHZB", "XFJE", "GYSID", "YFJE", true, "CGFK", "CGFKZB", filter)
                          + QStringLiteral(" union all ")
                          + settlementPart("CGSHZB", "XFJE", "GYSID", "YFJE", false, "CGFK", "CGFKZB", filter)
                    : settlementPart("XSKDZB", "XSJE", "KHID", "YSJE1", false, "XSSK", "XSSKZB", filter)
                          + QStringLiteral(" union all ")
                          + settlementPart("XSTHZB", "XSJE", "KHID", "YSJE1", true, "XSSK", "XSSKZB", filter);
        return parts + QStringLiteral(" order by SRCKIND") + (payment ? QString() : QStringLiteral(" desc"))
               + QStringLiteral(", ID");
    },
    {{SettlementKind::PurchasePayment, kSampleFilter},
     {SettlementKind::SalesReceipt, kSampleFilter},
     {SettlementKind::PurchasePayment, kSampleNumbers}}};

const Statement<SettlementKind, QList<qint64>, QList<qint64>> settlementLines{
    {.name = "选择结算单据：明细列表", .provider = "pQryPub"},
    [](SettlementKind kind, const QList<qint64> &documents, const QList<qint64> &returns) {
        const bool payment = kind == SettlementKind::PurchasePayment;
        // Both halves share one column list so that union all lines them up. HaverefSL is a
        // constant 0, and SRCKIND tells apart rows of the two line tables whose ZBIDs may
        // coincide.
        const auto part = [](const char *table, const char *sourceKind, const QList<qint64> &ids) {
            return QStringLiteral("select %1 as SRCKIND, M.ZBID, M.HH, M.RQ, M.CKID, M.HPID, M.SL, M.DJ, M.NSL, M.S1, "
                                  "M.S2, M.F1, M.F2, M.SRCNO, M.SRCSEQ, M.DJBH, 0 as HaverefSL, H.BH as aBH, "
                                  "H.PM as aPM, H.DW as aDW, H.GG as aGG from %2 M left join HP H on M.HPID = H.ID where ")
                       .arg(QLatin1String(sourceKind), QLatin1String(table))
                   + SqlText::inList(QStringLiteral("M.ZBID"), ids);
        };
        // The order follows settlementDocuments: by SRCKIND, descending for receipts, then by
        // document and line number.
        return part(payment ? "CGSH" : "XSKD", "1", documents) + QStringLiteral(" union all ")
               + part(payment ? "CGTH" : "XSTH", "0", returns) + QStringLiteral(" order by SRCKIND")
               + (payment ? QString() : QStringLiteral(" desc")) + QStringLiteral(", ZBID, HH");
    },
    {{SettlementKind::PurchasePayment, {1, 2}, {1}}, {SettlementKind::SalesReceipt, {}, {3}}}};

} // namespace lm::client::sql
