/*
 * Builds the statements that guard a document's save and audit steps and that post or remove its
 * stock-ledger rows. A table of LedgerPosting rules drives posting: postingOf finds a header
 * table's rule, ledgerSelect turns each of its legs into one select over header M and lines D, and
 * stockLedgerPosting joins those selects under one insert. The guard updates change no row when
 * their condition fails.
 */
#include "client/data/sql/Documents.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

namespace {

// How a document type posts: the expressions of the ledger columns over its header M and
// lines D. A leg is one ledger row per line.
struct LedgerLeg
{
    // An SQL expression for the Flag column, the sign of the movement: 1 in, -1 out, or a CASE
    // that picks one of them.
    const char *flag;
    const char *warehouse;
};

// A document type's posting rule; its members are SQL fragments that are put into the text as they
// stand.
struct LedgerPosting
{
    const char *headerTable;
    const char *lineTable;
    const char *billType;          // the type code (the number's first two characters), or a header column
    const char *partner;           // CustVendID; null: not written
    const char *employee;          // Employee; null: not written
    const char *settlement;        // F1; null: not written
    QList<LedgerLeg> legs;
    const char *join = nullptr;    // a further table the flag reads
    bool stockCount = false;       // posts SL or SL - F1, lines with 0 left out
};

const char *const kCode = "substr(M.DJBH, 1, 2)";

// The rules live in a function-local static that is built once on first call and kept until exit,
// so the pointers postingOf returns stay valid.
const QList<LedgerPosting> &postings()
{
    // A stock count (KCPDZB) takes its BillType from M.CZY and a transfer (CKDBZB) from M.DBType.
    // The transfer's two legs post each line into DRCID with 1 and out of DCCID with -1.
    static const QList<LedgerPosting> rules = {
        {"CGSHZB", "CGSH", kCode, "M.GYSID", "M.YWY", "M.CGLX", {{"1", "M.CKID"}}},
        {"CGTHZB", "CGTH", kCode, "M.GYSID", "M.YWY", "M.THLX", {{"-1", "M.CKID"}}},
        {"XSKDZB", "XSKD", kCode, "M.KHID", "M.YWY", "M.XSLX", {{"-1", "M.CKID"}}},
        {"XSTHZB", "XSTH", kCode, "M.KHID", "M.YWY", "M.THLX", {{"1", "M.CKID"}}},
        {"LLZB", "LL", kCode, nullptr, "M.JSR", nullptr, {{"-1", "M.CKID"}}},
        {"TLZB", "TL", kCode, nullptr, "M.JSR", nullptr, {{"1", "M.CKID"}}},
        {"KCPDZB", "KCPD", "M.CZY", nullptr, nullptr, nullptr, {{"1", "M.CKID"}}, nullptr, true},
        {"CPJCZB", "CPJC", kCode, nullptr, nullptr, nullptr, {{"1", "M.CKID"}}},
        {"CKDBZB", "CKDB", "M.DBType", nullptr, nullptr, nullptr, {{"1", "M.DRCID"}, {"-1", "M.DCCID"}}},
        {"QTKCBDZB", "QTKCBD", kCode, nullptr, nullptr, nullptr,
         {{"CASE WHEN L.RKL <> 0 THEN 1 ELSE -1 END", "M.CKID"}},
         " inner join QTKCBDLX L on M.QTKCBDLXID = L.ID"},
    };
    return rules;
}

// Does a case-insensitive linear search over the rules and returns null for a table without one,
// which every caller here treats as "does not post".
const LedgerPosting *postingOf(const QString &headerTable)
{
    for (const LedgerPosting &rule : postings())
        if (headerTable.compare(QLatin1String(rule.headerTable), Qt::CaseInsensitive) == 0)
            return &rule;
    return nullptr;
}

// Builds one select for one leg. The order of its values must match the column list
// stockLedgerPosting writes: both add CustVendID, Employee, CKID and F1 in that order, and only
// when the rule has them.
QString ledgerSelect(const LedgerPosting &rule, const LedgerLeg &leg, const QString &number, bool countDifference)
{
    // The difference SL - F1 applies only to a stock count that asks for it; in every other case
    // the quantity is SL.
    const QString quantity = rule.stockCount && countDifference ? QStringLiteral("D.SL - D.F1") : QStringLiteral("D.SL");
    QString values = QStringLiteral("D.RQ, %1, %2, M.DJBH, D.HPID, D.HH, %3, D.DJ, D.SL * D.DJ")
                         .arg(QLatin1String(rule.billType), QLatin1String(leg.flag), quantity);
    for (const char *column : {rule.partner, rule.employee})
        if (column)
            values += QStringLiteral(", ") + QLatin1String(column);
    values += QStringLiteral(", ") + QLatin1String(leg.warehouse);
    if (rule.settlement)
        values += QStringLiteral(", ") + QLatin1String(rule.settlement);
    // The rule's extra join, if any, comes right after the line join, so its alias (L for
    // QTKCBDZB) is in scope for the flag expression.
    QString text = QStringLiteral("select ") + values + QStringLiteral(" from ") + QLatin1String(rule.headerTable)
                   + QStringLiteral(" M inner join ") + QLatin1String(rule.lineTable)
                   + QStringLiteral(" D on M.ID = D.ZBID") + QLatin1String(rule.join ? rule.join : "")
                   + QStringLiteral(" where M.DJBH = ") + SqlText::quote(number);
    // A stock count leaves out lines whose posted quantity is zero; with countDifference, a line
    // with SL equal to F1 gets no ledger row.
    if (rule.stockCount)
        text += QStringLiteral(" and (") + quantity + QStringLiteral(") <> 0");
    return text;
}

QStringList postingSamples()
{
    QStringList tables;
    for (const LedgerPosting &rule : postings())
        tables << QLatin1String(rule.headerTable);
    return tables;
}

} // namespace

const Statement<QString, qint64> documentStillDraft{
    {.name = "单据保存：未审核", .use = Use::Execute},
    [](const QString &headerTable, qint64 id) {
        // coalesce treats a null uFlag as 0 and the set writes 0 over it; an audited or deleted
        // document matches no row.
        return QStringLiteral("update ") + headerTable + QStringLiteral(" set uFlag = 0 where ID = ")
               + QString::number(id) + QStringLiteral(" and coalesce(uFlag, 0) = 0");
    },
    {{QStringLiteral("CGSHZB"), 1}, {QStringLiteral("FYKZZB"), -1}}};

const Statement<QString, qint64, qint64, qint64, QVariant> documentAuditStep{
    {.name = "单据审核：审核级别", .use = Use::Execute},
    [](const QString &headerTable, qint64 id, qint64 from, qint64 to, const QVariant &shownTotal) {
        // Null-safe: a null total matches only null. PostgreSQL takes no "IS <literal>", so
        // null is asked for with "is null".
        const QString total = shownTotal.isNull() ? QStringLiteral("JE is null")
                                                  : QStringLiteral("JE = ") + SqlText::literal(shownTotal);
        // QString::arg fills the lowest placeholder first, so the chain maps header table, to, id,
        // from and the total to %1 through %5. The sample {CGSHZB, 1, 0, 1, 1234.56} yields
        // "update CGSHZB set uFlag = 1 where ID = 1 and coalesce(uFlag, 0) = 0 and JE = " followed
        // by the literal of 1234.56.
        return QStringLiteral("update %1 set uFlag = %2 where ID = %3 and coalesce(uFlag, 0) = %4 and %5")
            .arg(headerTable)
            .arg(to)
            .arg(id)
            .arg(from)
            .arg(total);
    },
    {{QStringLiteral("CGSHZB"), 1, 0, 1, 1234.56},
     {QStringLiteral("QTSRZB"), 2, 2, 0, QVariant()},
     {QStringLiteral("KCPDZB"), 3, 1, 2, qint64(80)}}};

QString documentGoodsLines(const char *lineTable, qint64 headerId)
{
    // The inner join on HP leaves out a line whose HPID names no item.
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from ")
           + QLatin1String(lineTable) + QStringLiteral(" M inner join HP H on M.HPID = H.ID where M.ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

// True exactly for the header tables of the rule list, compared without regard to case.
bool postsToStockLedger(const QString &headerTable)
{
    return postingOf(headerTable) != nullptr;
}

const Statement<QString, QString, bool> stockLedgerPosting{
    {.name = "单据审核：记入库存流水", .use = Use::Execute},
    [](const QString &headerTable, const QString &number, bool countDifference) {
        const LedgerPosting *rule = postingOf(headerTable);
        // A table with no rule yields an empty text rather than an insert.
        if (!rule)
            return QString();
        // For CKDBZB there is no partner, employee or F1, so the columns end with CKID, and its
        // two selects, one per leg, are joined by union all.
        QString columns = QStringLiteral("RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE");
        if (rule->partner)
            columns += QStringLiteral(", CustVendID");
        if (rule->employee)
            columns += QStringLiteral(", Employee");
        columns += QStringLiteral(", CKID");
        if (rule->settlement)
            columns += QStringLiteral(", F1");
        QStringList selects;
        for (const LedgerLeg &leg : rule->legs)
            selects << ledgerSelect(*rule, leg, number, countDifference);
        return QStringLiteral("insert into Inv_Itemlist (") + columns + QStringLiteral(") ")
               + selects.join(QStringLiteral(" union all "));
    },
    {{QStringLiteral("CGSHZB"), QStringLiteral("CS2008080001"), false},
     {QStringLiteral("CGTHZB"), QStringLiteral("O'Neil"), false},
     {QStringLiteral("XSKDZB"), QStringLiteral("XS2008080001"), false},
     {QStringLiteral("XSTHZB"), QStringLiteral("XT2008080001"), false},
     {QStringLiteral("LLZB"), QStringLiteral("LS2008080001"), false},
     {QStringLiteral("TLZB"), QStringLiteral("TL2008080001"), false},
     {QStringLiteral("KCPDZB"), QStringLiteral("PD2008080001"), true},
     {QStringLiteral("KCPDZB"), QStringLiteral("PD2008080001"), false},
     {QStringLiteral("CPJCZB"), QStringLiteral("CJ2008080001"), false},
     {QStringLiteral("CKDBZB"), QStringLiteral("DB2008080001"), false},
     {QStringLiteral("QTKCBDZB"), QStringLiteral("QB2008080001"), false}}};

const Statement<QString> stockLedgerRemoval{
    {.name = "单据反审：删除库存流水", .use = Use::Execute},
    [](const QString &number) { return QStringLiteral(" Delete from Inv_Itemlist where DJBH=") + SqlText::quote(number); },
    {QStringLiteral("CS2008080001"), QStringLiteral("O'Neil")}};

bool postsEveryLine(const QString &headerTable)
{
    const LedgerPosting *rule = postingOf(headerTable);
    // False both for a table without a rule and for a stock count, whose zero lines are skipped.
    return rule && !rule->stockCount;
}

const Statement<QString, qint64, QString> stockLedgerNotPosted{
    {.name = "单据审核：库存流水未记", .use = Use::Execute},
    [](const QString &headerTable, qint64 id, const QString &number) {
        // Setting uFlag to itself changes no value but still matches the row when no ledger row
        // carries the number yet. No rule lookup is needed, so any table works.
        return QStringLiteral("update %1 set uFlag = uFlag where ID = %2 and not exists "
                              "(select 1 from Inv_Itemlist where DJBH = %3)")
            .arg(headerTable)
            .arg(id)
            .arg(SqlText::quote(number));
    },
    {{QStringLiteral("CGSHZB"), 1, QStringLiteral("CS2008080001")}, {QStringLiteral("LLZB"), 1, QStringLiteral("O'Neil")}}};

const Statement<QString, qint64, QString> stockLedgerOnlyOwnRows{
    {.name = "单据反审：库存流水属于本单", .use = Use::Execute},
    [](const QString &headerTable, qint64 id, const QString &number) {
        const LedgerPosting *rule = postingOf(headerTable);
        if (!rule)
            return QString();
        // %1 and %2 each occur twice and every occurrence is replaced, and the three-argument arg
        // fills %3, %4 and %5. The rule's BillType expression is evaluated against the inner M,
        // this document's header, so a row under another bill type, line number or item blocks the
        // removal. The header table comes from the rule, not from the argument.
        return QStringLiteral("update %1 set uFlag = uFlag where ID = %2 and not exists "
                              "(select 1 from Inv_Itemlist I where I.DJBH = %3 and not exists "
                              "(select 1 from %1 M inner join %4 D on M.ID = D.ZBID where M.ID = %2 "
                              "and D.HH = I.HH and D.HPID = I.HPID and I.BillType = %5))")
            .arg(QLatin1String(rule->headerTable))
            .arg(id)
            .arg(SqlText::quote(number), QLatin1String(rule->lineTable), QLatin1String(rule->billType));
    },
    {{QStringLiteral("CGSHZB"), 1, QStringLiteral("CS2008080001")},
     {QStringLiteral("KCPDZB"), 1, QStringLiteral("O'Neil")},
     {QStringLiteral("CKDBZB"), 1, QStringLiteral("DB2008080001")},
     {QStringLiteral("QTKCBDZB"), 1, QStringLiteral("QB2008080001")}}};

const Statement<QString> tableColumnSettings{
    {.name = "单据格式：读取", .provider = "pTableColumns"},
    [](const QString &objectName) {
        return QStringLiteral(" select * from TableColumns where TableName=") + SqlText::quote(objectName);
    },
    {QStringLiteral("mnuCgsh"), QStringLiteral("O'Neil")}};

const Statement<QString> tableColumnSettingsReset{
    {.name = "单据格式：恢复", .use = Use::Execute},
    [](const QString &objectName) {
        return QStringLiteral(" delete from TableColumns where TableName=") + SqlText::quote(objectName);
    },
    {QStringLiteral("mnuCgsh"), QStringLiteral("O'Neil")}};

const Statement<QString> itemByCode{
    {.name = "价格录入：货品"},
    [](const QString &code) { return QStringLiteral("select * from HP where BH = ") + SqlText::quote(code); },
    {QStringLiteral("0101"), QStringLiteral("O'Neil")}};

const Statement<ItemListKind> itemLookupList{
    {.name = "单据明细：货品列表", .provider = "pPub"},
    [](ItemListKind kind) {
        // Every list keeps active items only (ZT nonzero); AnyItem adds no further condition.
        QString condition = QStringLiteral(" where ZT <> 0");
        if (kind == ItemListKind::Products)
            condition += QStringLiteral(" and IsProduct <> 0");
        else if (kind == ItemListKind::Materials)
            condition += QStringLiteral(" and IsMaterial <> 0");
        return QStringLiteral("SELECT BH,PM,GG from Hp") + condition + QStringLiteral(" order by BH");
    },
    {ItemListKind::Products, ItemListKind::AnyItem, ItemListKind::Materials}};

} // namespace lm::client::sql
