/*
 * Builds the SQL of the cash and bank ledger and journal, the expense and other-income reports,
 * and the headers that are opened from a report row. moneyMovements unions every money document
 * kind and the account transfers into rows with LX, ZHID, RQ, JEA (money in) and JEB (money out).
 * incomeExpenseLineSelects does the same for voucher lines. The report statements wrap those
 * unions as subquery M and sum, name or order its rows, and headerById closes each drill-down
 * header with the ID and an order.
 */
#include "client/data/sql/Reports.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

namespace {

using remote::Module;

// These two dates appear only in the argument sets of the report statements.
const QDate SampleFrom(2008, 8, 1);
const QDate SampleTo(2008, 8, 31);

// A document kind that moves money: its header table, money in and money out as select
// expressions, and the rows it leaves out.
struct MoneyDocument
{
    // The text written into LX; it goes through fromUtf8.
    const char *kind;
    const char *table;
    // Column expressions of the header table: returns negate their amount with a leading minus,
    // and the side a kind does not move is the constant 0.000.
    const char *moneyIn;
    const char *moneyOut;
    const char *onlyWhen;   // "" or a condition followed by " and "
};

// In the order of the union.
const MoneyDocument MoneyDocuments[] = {
    {"采购收货", "CGSHZB", "0.000", "XFJE", "XFJE <> 0 and "},
    {"采购付款", "CGFKZB", "0.000", "FKJE", ""},
    {"采购退货", "CGTHZB", "0.000", "-XFJE", "XFJE <> 0 and "},
    {"销售出库", "XSKDZB", "XSJE", "0.000", "XSJE <> 0 and "},
    {"销售收款", "XSSKZB", "FKJE", "0.000", ""},
    {"销售退货", "XSTHZB", "-XSJE", "0.000", "XSJE <> 0 and "},
    {"费用开支", "FYKZZB", "0.000", "JE", ""},
    {"其它收入", "QTSRZB", "JE", "0.000", ""},
};

// The period of a report: from `from` to `to`, or up to `to` when there is no from date.
QString periodCondition(const QString &column, const QDate &from, const QDate &to)
{
    // Without a from date the range is open below, which is how the opening sums take everything
    // before a day: the result is "RQ <= " followed by the literal for to.
    if (!from.isValid())
        return column + QStringLiteral(" <= ") + SqlText::dateLiteral(to);
    return column + QStringLiteral(" between ") + SqlText::dateLiteral(from) + QStringLiteral(" and ")
           + SqlText::dateLiteral(to);
}

// Every movement of money of one account (all accounts for 0) in the period, from the
// documents audited at the last level and from the transfers, which appear on both accounts.
QString moneyMovements(qint64 account, const QDate &from, const QDate &to, int auditLevels)
{
    const QString period = periodCondition(QStringLiteral("RQ"), from, to);
    // For an account of 0 or less only the period filters, so rows of every account come back.
    // Otherwise the account column must equal the account: ZHID for documents, ZRZHID or ZCZHID
    // for transfers.
    const auto condition = [&](const char *accountColumn) {
        return account > 0 ? period + QStringLiteral(" and ") + QLatin1String(accountColumn) + QStringLiteral(" = ")
                                 + QString::number(account)
                           : period;
    };
    QStringList selects;
    // Each later .arg fills the lowest marker still left, %5 with the audit level and then %6.
    // onlyWhen ends with " and " so it joins straight onto the condition.
    for (const MoneyDocument &document : MoneyDocuments) {
        selects << QStringLiteral("select '%1' as LX, ZHID, SFKFSID, RQ, ID, DJBH, %2 as JEA, %3 as JEB, JE as JYJE "
                                  "from %4 where uFlag = %5 and %6")
                           .arg(QString::fromUtf8(document.kind), QLatin1String(document.moneyIn),
                                QLatin1String(document.moneyOut), QLatin1String(document.table))
                           .arg(auditLevels)
                           .arg(QLatin1String(document.onlyWhen) + condition("ZHID"));
    }
    // A transfer yields two rows: money in on the receiving ZRZHID and money out on the paying
    // ZCZHID. Neither row has an audit condition or a document number.
    selects << QStringLiteral("select '帐户转入' as LX, ZRZHID as ZHID, 0 as SFKFSID, RQ, ID, '' as DJBH, "
                              "JE as JEA, 0.000 as JEB, JE as JYJE from YHCKQK where ")
                   + condition("ZRZHID");
    selects << QStringLiteral("select '帐户转出' as LX, ZCZHID as ZHID, 0 as SFKFSID, RQ, ID, '' as DJBH, "
                              "0.000 as JEA, JE as JEB, JE as JYJE from YHCKQK where ")
                   + condition("ZCZHID");
    // Union all keeps equal rows, so two movements with the same values both count.
    return selects.join(QStringLiteral(" union all "));
}

// Every line of an expense or other-income voucher audited at the last level, of one
// category (every category for 0), dated from `from` to `to`.
QString incomeExpenseLineSelects(qint64 category, const QDate &from, const QDate &to, int auditLevels)
{
    // The period applies to the header date Z.RQ, and the category applies to the line's SRZCLBID;
    // category 0 keeps every category.
    QString condition = periodCondition(QStringLiteral("Z.RQ"), from, to);
    if (category > 0)
        condition += QStringLiteral(" and M.SRZCLBID = ") + QString::number(category);
    // Expense lines fill JEA and income lines fill JEB, with the other side 0. %1 and %2 each
    // appear twice, and .arg replaces every occurrence.
    return QStringLiteral("select '费用开支' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID, M.JE as JEA, 0.00000 as JEB "
                          "from FYKZZB Z, FYKZ M where M.ZBID = Z.ID and Z.uFlag = %1 and %2 union all "
                          "select '其它收入' as LX, Z.RQ, Z.ID as ZBID, Z.DJBH, M.SRZCLBID, 0.00000 as JEA, M.JE as JEB "
                          "from QTSRZB Z, QTSR M where M.ZBID = Z.ID and Z.uFlag = %1 and %2")
        .arg(auditLevels)
        .arg(condition);
}

// The statements of the drill-down end with the document's ID and its order.
QString headerById(const QString &select, qint64 id)
{
    // The select must end with "where Z.ID = " so that the number lands right after it.
    return select + QString::number(id) + QStringLiteral(" order by Z.DJBH");
}

// Invoice types 1 to 3 get their text, and any other FPLX gives a null aFPLX.
const char *const InvoiceKind = "CASE WHEN Z.FPLX = 1 THEN '收据' WHEN Z.FPLX = 2 THEN '普通发票' "
                                "WHEN Z.FPLX = 3 THEN '增值税发票' END as aFPLX";

QString warehouseHeader(const char *table, qint64 id)
{
    // Used by warehouse documents whose only looked-up name is the warehouse; the inner join drops
    // a header whose CKID matches no row in CK.
    return headerById(QStringLiteral("select Z.*, C.MC as aCKMC from %1 Z inner join CK C on Z.CKID = C.ID where Z.ID = ")
                          .arg(QLatin1String(table)),
                      id);
}

} // namespace

const Statement<QDate, QDate, int> cashLedger{
    {.name = "现金银行总帐", .provider = "pQryPub"},
    [](const QDate &from, const QDate &to, int auditLevels) {
        // Every movement up to "to" is read once, and the CASE on RQ splits it into the opening
        // part before "from" and the in and out sums from "from" on.
        const QString f = SqlText::dateLiteral(from);
        // An account with 100 in before from, and 30 in and 20 out within the period, gets QCJE
        // 100, JEB 30 and JEC 20. With a stored Z.QCJE of 50, its row reads JEA 150, JEB 30, JEC
        // 20 and JED 160.
        const QString sums =
            QStringLiteral("select M.ZHID, sum(CASE WHEN M.RQ < %1 THEN M.JEA - M.JEB ELSE 0 END) as QCJE, "
                           "sum(CASE WHEN M.RQ >= %1 THEN M.JEA ELSE 0 END) as JEB, "
                           "sum(CASE WHEN M.RQ >= %1 THEN M.JEB ELSE 0 END) as JEC "
                           "from (%2) M group by M.ZHID")
                .arg(f, moneyMovements(0, QDate(), to, auditLevels));
        // An account without movements has no sums: they count as 0, so it is listed with
        // its opening amount.
        const QString accounts =
            QStringLiteral("select Z.ID, Z.MC, Z.YHZH, COALESCE(Z.QCJE, 0) + COALESCE(J.QCJE, 0) as JEA, "
                           "COALESCE(J.JEB, 0) as JEB, COALESCE(J.JEC, 0) as JEC, "
                           "COALESCE(Z.QCJE, 0) + COALESCE(J.QCJE, 0) + COALESCE(J.JEB, 0) - COALESCE(J.JEC, 0) as JED "
                           "from ZH Z left join (%1) J on Z.ID = J.ZHID")
                .arg(sums);
        // Sums of amounts carry binary fractions: a figure that shows as 0.00 counts as 0.
        return QStringLiteral("select * from (%1) B where round(JEA, 2) <> 0 or round(JEB, 2) <> 0 "
                              "or round(JEC, 2) <> 0 or round(JED, 2) <> 0 order by ID")
            .arg(accounts);
    },
    {{SampleFrom, SampleTo, 1}, {SampleFrom, SampleTo, 2}}};

// Account and payment-method names come in by left join, so a movement whose account or method has
// no row keeps null names.
const Statement<QDate, QDate, int> cashJournal{
    {.name = "现金银行明细帐", .provider = "pQryPub"},
    [](const QDate &from, const QDate &to, int auditLevels) {
        // The account name sorts by its lower-case form, made once per row: it compares without
        // regard to case anyway, and PostgreSQL would otherwise lower-case both names in each
        // comparison of the sort.
        return QStringLiteral(" select M.LX, M.ZHID, M.RQ, M.ID, M.DJBH as DH, M.JEA, M.JEB, K.MC as ZHMC, "
                              "S.MC as SFKFSMC from (%1) M left join ZH K on M.ZHID = K.ID "
                              "left join SFKFS S on M.SFKFSID = S.ID "
                              "order by lower(K.MC) COLLATE PINYIN, M.RQ, M.LX COLLATE PINYIN")
            .arg(moneyMovements(0, from, to, auditLevels));
    },
    {{SampleFrom, SampleTo, 1}}};

// The order of an account's detail, in which its running balance adds up; the ID last keeps
// the balance the same from run to run.
const char *const DetailOrder = " order by M.RQ, M.DJBH, M.ID";

const Statement<qint64, QDate, QDate, int> moneyAccountDetail{
    {.name = "现金银行明细帐：帐户", .provider = "pXjyhMx", .module = Module::DatasBb},
    [](qint64 account, const QDate &from, const QDate &to, int auditLevels) {
        // Sharing DetailOrder with moneyAccountDetailAmounts makes both list the same movements in
        // the same sequence.
        return QStringLiteral("select M.ID, M.RQ, M.LX, M.DJBH, M.JEA, M.JEB, M.JYJE from (%1) as M")
                   .arg(moneyMovements(account, from, to, auditLevels))
               + QLatin1String(DetailOrder);
    },
    {{1, SampleFrom, SampleTo, 1}}};

const Statement<qint64, QDate, QDate, int> moneyAccountDetailAmounts{
    {.name = "现金银行明细帐：余额"},
    [](qint64 account, const QDate &from, const QDate &to, int auditLevels) {
        // The same rows and order as moneyAccountDetail, reduced to LX, ID, JEA and JEB.
        return QStringLiteral("select M.LX, M.ID, M.JEA, M.JEB from (%1) as M")
                   .arg(moneyMovements(account, from, to, auditLevels))
               + QLatin1String(DetailOrder);
    },
    {{1, SampleFrom, SampleTo, 1}, {2, SampleFrom, SampleTo, 2}}};

const Statement<qint64, QDate, int> moneyAccountMovementsUpTo{
    {.name = "现金银行明细帐：期初发生额"},
    [](qint64 account, const QDate &day, int auditLevels) {
        // There is no from date, so every movement up to and including day is summed; with no
        // movements at all, sum gives null rather than 0.
        return QStringLiteral("select sum(JEA - JEB) as QCYE from (%1) M")
            .arg(moneyMovements(account, QDate(), day, auditLevels));
    },
    {{1, SampleFrom.addDays(-1), 1}}};

// QCJE here is the same stored opening figure that cashLedger adds to the movements.
const Statement<qint64> moneyAccountHeader{
    {.name = "现金银行明细帐：帐户资料"},
    [](qint64 account) { return QStringLiteral("select MC, YHZH, QCJE from ZH where ID = ") + QString::number(account); },
    {1}};

// The name is quoted, so one containing a quote still forms a single literal; a name that several
// rows share returns several IDs.
const Statement<QString> moneyAccountByName{
    {.name = "帐户：按名称"},
    [](const QString &name) { return QStringLiteral("select ID from ZH where MC = ") + SqlText::quote(name); },
    {{QStringLiteral("现金")}, {QStringLiteral("O'Neil")}}};

const Statement<QDate, QDate, int> incomeExpenseSummary{
    {.name = "费用开支及其它收入汇总表", .provider = "pQryPub"},
    [](const QDate &from, const QDate &to, int auditLevels) {
        // The join with SRZCLB keeps only categories that have lines in the period, summed per
        // category and ordered by BH.
        return QStringLiteral("select L.ID, L.BH, L.MC, B.JEA1 as JEA, B.JEB1 as JEB from SRZCLB L, "
                              "(select M.SRZCLBID, sum(M.JEA) as JEA1, sum(M.JEB) as JEB1 from (%1) M "
                              "group by M.SRZCLBID) as B where L.ID = B.SRZCLBID order by L.BH")
            .arg(incomeExpenseLineSelects(0, from, to, auditLevels));
    },
    {{SampleFrom, SampleTo, 1}}};

const Statement<qint64, QDate, QDate, int> incomeExpenseLines{
    {.name = "费用开支及其它收入明细表", .provider = "pQryPub"},
    [](qint64 category, const QDate &from, const QDate &to, int auditLevels) {
        // With category 0 the report lists the lines of every category with the category's name,
        // by date and then number.
        return QStringLiteral(" select M.LX, M.ZBID, M.RQ, M.DJBH as DH, M.JEA, M.JEB, L.MC from (%1) M, SRZCLB L "
                              "where L.ID = M.SRZCLBID order by M.RQ, M.DJBH")
            .arg(incomeExpenseLineSelects(category, from, to, auditLevels));
    },
    {{0, SampleFrom, SampleTo, 1}, {3, SampleFrom, SampleTo, 2}}};

const Statement<qint64, QDate, QDate, int> incomeExpenseCategoryDetail{
    {.name = "费用开支及其它收入明细表：类别", .provider = "pSzMx", .module = Module::DatasBb},
    [](qint64 category, const QDate &from, const QDate &to, int auditLevels) {
        // The same lines as incomeExpenseLines for one category, without the name join.
        return QStringLiteral("select M.LX, M.ZBID, M.RQ, M.DJBH, M.JEA, M.JEB from (%1) as M order by M.RQ, M.DJBH")
            .arg(incomeExpenseLineSelects(category, from, to, auditLevels));
    },
    {{1, SampleFrom, SampleTo, 1}}};

// Names are ordered by the PINYIN collation.
const Statement<> incomeExpenseCategoryNames{
    {.name = "收支类别：名称"},
    [] { return QStringLiteral("select MC from SRZCLB order by MC COLLATE PINYIN"); }};

const Statement<QString> incomeExpenseCategoryByName{
    {.name = "收支类别：按名称"},
    [](const QString &name) { return QStringLiteral("select ID from SRZCLB where MC = ") + SqlText::quote(name); },
    {{QStringLiteral("办公费")}, {QStringLiteral("O'Neil")}}};

// Looks a category up by its code BH, quoted like the name lookups.
const Statement<QString> incomeExpenseCategoryByCode{
    {.name = "收支类别：按编号"},
    [](const QString &code) { return QStringLiteral("select ID from SRZCLB where BH = ") + SqlText::quote(code); },
    {{QStringLiteral("001")}, {QStringLiteral("O'1")}}};

const Statement<qint64> incomeExpenseCategoryHeader{
    {.name = "费用开支及其它收入明细表：类别资料"},
    [](qint64 category) { return QStringLiteral("select BH, MC from SRZCLB where ID = ") + QString::number(category); },
    {1}};

const Statement<qint64> salesIssueHeader{
    {.name = "查看单据：销售出库单", .provider = "pXskdzb"},
    [](qint64 id) {
        // A cash sale (XSLX 1) counts as fully received, so YSJE1 is the whole JE and MSJE is 0.
        // Other sales take YSJE: JE 100 with YSJE 40 gives YSJE1 40 and MSJE 60. %1 receives
        // InvoiceKind.
        return headerById(
            QStringLiteral("select Z.*, CASE WHEN Z.XSLX = 1 THEN Z.JE ELSE Z.YSJE END as YSJE1, "
                           "Z.JE - CASE WHEN Z.XSLX = 1 THEN Z.JE ELSE Z.YSJE END as MSJE, "
                           "CASE WHEN Z.XSLX = 1 THEN '现款' WHEN Z.XSLX = 2 THEN '挂帐' END as aXSLX, %1, "
                           "K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                           "from XSKDZB Z inner join KH K on Z.KHID = K.ID inner join CK C on Z.CKID = C.ID "
                           "left join SFKFS S on Z.SFKFSID = S.ID left join ZH H on Z.ZHID = H.ID where Z.ID = ")
                .arg(QString::fromUtf8(InvoiceKind)),
            id);
    },
    {1}};

const Statement<qint64> salesReturnHeader{
    {.name = "查看单据：销售退货单", .provider = "pXsthzb"},
    [](qint64 id) {
        // Customer and warehouse are inner joins, while payment method and account are left joins,
        // so a return without them still shows.
        return headerById(
            QStringLiteral("select Z.*, CASE WHEN Z.THLX = 1 THEN '退现款给客户' WHEN Z.THLX = 2 THEN '退款转入客户预收款' "
                           "END as aTHLX, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                           "from XSTHZB Z inner join KH K on Z.KHID = K.ID inner join CK C on Z.CKID = C.ID "
                           "left join SFKFS S on Z.SFKFSID = S.ID left join ZH H on Z.ZHID = H.ID where Z.ID = "),
            id);
    },
    {1}};

const Statement<qint64> salesReceiptHeader{
    {.name = "查看单据：销售收款单", .provider = "pXsskzb"},
    [](qint64 id) {
        // Payment method and account are inner joins here: a receipt whose SFKFSID or ZHID matches
        // no row returns nothing.
        return headerById(
            QStringLiteral("select Z.*, CASE WHEN Z.FKLX = 1 THEN '应收款' WHEN Z.FKLX = 2 THEN '预收款' END as aFKLX, "
                           "K.BH as aKHBH, K.MC as aKHMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                           "from XSSKZB Z inner join KH K on Z.KHID = K.ID inner join SFKFS S on Z.SFKFSID = S.ID "
                           "inner join ZH H on Z.ZHID = H.ID where Z.ID = "),
            id);
    },
    {1}};

const Statement<qint64> purchaseReceiptHeader{
    {.name = "查看单据：采购入库单", .provider = "pCgshzb"},
    [](qint64 id) {
        // Follows the sales issue's pattern: CGLX 1 counts as paid in full, giving YFJE1 equal to
        // JE and MFJE 0.
        return headerById(
            QStringLiteral("select Z.*, CASE WHEN Z.CGLX = 1 THEN Z.JE ELSE Z.YFJE END as YFJE1, "
                           "Z.JE - CASE WHEN Z.CGLX = 1 THEN Z.JE ELSE Z.YFJE END as MFJE, "
                           "CASE WHEN Z.CGLX = 1 THEN '现款' WHEN Z.CGLX = 2 THEN '挂帐' END as aCGLX, %1, "
                           "K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                           "from CGSHZB Z inner join GYS K on Z.GYSID = K.ID inner join CK C on Z.CKID = C.ID "
                           "left join SFKFS S on Z.SFKFSID = S.ID left join ZH H on Z.ZHID = H.ID where Z.ID = ")
                .arg(QString::fromUtf8(InvoiceKind)),
            id);
    },
    {1}};

const Statement<qint64> purchaseReturnHeader{
    {.name = "查看单据：采购退货单", .provider = "pCgthzb"},
    [](qint64 id) {
        return headerById(
            QStringLiteral("select Z.*, CASE WHEN Z.THLX = 1 THEN '供应商退现款' WHEN Z.THLX = 2 THEN '退款转入预付款' "
                           "END as aTHLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                           "from CGTHZB Z inner join GYS K on Z.GYSID = K.ID inner join CK C on Z.CKID = C.ID "
                           "left join SFKFS S on Z.SFKFSID = S.ID left join ZH H on Z.ZHID = H.ID where Z.ID = "),
            id);
    },
    {1}};

const Statement<qint64> purchasePaymentHeader{
    {.name = "查看单据：采购付款单", .provider = "pCgfkzb"},
    [](qint64 id) {
        return headerById(
            QStringLiteral("select Z.*, CASE WHEN Z.FKLX = 1 THEN '应付款' WHEN Z.FKLX = 2 THEN '预付款' END as aFKLX, "
                           "K.BH as aGYSBH, K.MC as aGYSMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                           "from CGFKZB Z inner join GYS K on Z.GYSID = K.ID inner join SFKFS S on Z.SFKFSID = S.ID "
                           "inner join ZH H on Z.ZHID = H.ID where Z.ID = "),
            id);
    },
    {1}};

const Statement<qint64> materialIssueHeader{
    {.name = "查看单据：领料单", .provider = "pLlzb"}, [](qint64 id) { return warehouseHeader("LLZB", id); }, {1}};

const Statement<qint64> materialReturnHeader{
    {.name = "查看单据：退料单", .provider = "pTlzb"}, [](qint64 id) { return warehouseHeader("TLZB", id); }, {1}};

const Statement<qint64> productReceiptHeader{
    {.name = "查看单据：产品进仓单", .provider = "pCpjczb"}, [](qint64 id) { return warehouseHeader("CPJCZB", id); }, {1}};

const Statement<qint64> stockCountHeader{
    {.name = "查看单据：盘盈盘亏调整单", .provider = "pKcpdzb"}, [](qint64 id) { return warehouseHeader("KCPDZB", id); }, {1}};

const Statement<qint64> warehouseTransferHeader{
    {.name = "查看单据：仓库调拨单", .provider = "pCkdbzb"},
    [](qint64 id) {
        // CK is joined twice under two aliases, once for the sending DCCID and once for the
        // receiving DRCID.
        return headerById(QStringLiteral("select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z "
                                         "inner join CK DC on Z.DCCID = DC.ID inner join CK DR on Z.DRCID = DR.ID "
                                         "where Z.ID = "),
                          id);
    },
    {1}};

const Statement<qint64> otherStockChangeHeader{
    {.name = "查看单据：其它库存变动", .provider = "pQtkcbdzb"},
    [](qint64 id) {
        // Any nonzero RKL or THBZ on the change type picks the first text of its CASE; zero picks
        // the second.
        return headerById(
            QStringLiteral("select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, "
                           "CASE WHEN L.RKL <> 0 THEN '入库类(增加库存)' ELSE '出库类(减少库存)' END as aCRLX, "
                           "CASE WHEN L.THBZ <> 0 THEN '需要' ELSE '不需要' END as aTH "
                           "from QTKCBDZB Z inner join CK C on Z.CKID = C.ID "
                           "inner join QTKCBDLX L on Z.QTKCBDLXID = L.ID where Z.ID = "),
            id);
    },
    {1}};

const Statement<qint64> expenseVoucherHeader{
    {.name = "查看单据：费用开支", .provider = "pFykzzb"},
    [](qint64 id) {
        // Payment method and account are left joins, so a voucher that has neither still returns
        // its row.
        return headerById(QStringLiteral("select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z "
                                         "left join SFKFS S on Z.SFKFSID = S.ID left join ZH H on Z.ZHID = H.ID "
                                         "where Z.ID = "),
                          id);
    },
    {1}};

const Statement<qint64> incomeVoucherHeader{
    {.name = "查看单据：其它收入", .provider = "pQtsrzb"},
    [](qint64 id) {
        return headerById(QStringLiteral("select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z "
                                         "left join SFKFS S on Z.SFKFSID = S.ID left join ZH H on Z.ZHID = H.ID "
                                         "where Z.ID = "),
                          id);
    },
    {1}};

} // namespace lm::client::sql
