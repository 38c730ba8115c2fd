/*
 * Builds the SQL of the system settings window. One expression counts the rows that block a change
 * of audit levels; the count statement and the guard update both use it, so they test the same
 * rows. The guard changes CompanyInfo only when that sum is zero. deleteAuditLevelItems then
 * clears the "04" items, and insertAuditLevelItem adds them back one level at a time.
 */
#include "client/data/sql/Settings.h"

#include "client/data/SqlText.h"
#include "platform/core/StrUtil.h"

#include <QStringList>

namespace lm::client::sql {

namespace {

// The header tables of the documents: their uFlag counts the audit levels passed.
const char *const kDocumentHeaders[] = {
    "CGDDZB", "CGSHZB", "CGTHZB", "CGFKZB", "XSDDZB", "XSKDZB", "XSTHZB", "XSSKZB", "LLZB",
    "TLZB", "CPJCZB", "KCPDZB", "CHTJZB", "CKDBZB", "QTKCBDZB", "FYKZZB", "QTSRZB",
};

// The ledger's rows plus the headers past the first audit level, as one expression.
QString auditedRowsExpression()
{
    // Every ledger row counts, whatever its state; the header tables count only rows with uFlag
    // above 0.
    QStringList counts{QStringLiteral("(select count(*) from Inv_Itemlist)")};
    // Adds one term per header table, 17 in all, such as "(select count(*) from CGDDZB where uFlag
    // > 0)", joined with " + ".
    for (const char *table : kDocumentHeaders)
        counts << QStringLiteral("(select count(*) from %1 where uFlag > 0)").arg(QLatin1String(table));
    return counts.join(QStringLiteral(" + "));
}

} // namespace

const Statement<> auditedDocumentCount{
    {.name = "系统设置：已审核单据数"},
    [] { return QStringLiteral("select ") + auditedRowsExpression() + QStringLiteral(" as N"); }};

const Statement<> auditLevelGuard{
    {.name = "系统设置：无已审核单据", .use = Use::Execute},
    [] {
        // Setting fAuditNum to itself changes no value. The row matches only when the sum is 0, so
        // an affected count of 0 shows that audited rows exist.
        return QStringLiteral("update CompanyInfo set fAuditNum = fAuditNum where (") + auditedRowsExpression()
               + QStringLiteral(") = 0");
    }};

const Statement<> deleteAuditLevelItems{
    {.name = "系统设置：删除多层审核项", .use = Use::Execute},
    [] { return QStringLiteral("delete from Sys_FuncItem where IndexNo like '04%'"); }};

const Statement<int> insertAuditLevelItem{
    {.name = "系统设置：增加多层审核项", .use = Use::Execute},
    [](int level) {
        const QString number = QString::number(level);
        // For level 2 the IndexNo is "041" and the FuncItemNo is "Auditing2"; for level 10 they
        // are "049" and "Auditing10". These IndexNo values start with "04", so
        // deleteAuditLevelItems removes them again.
        return QStringLiteral("insert into Sys_FuncItem (ObjectType, IndexNo, FuncItemNo, FuncItemName) values ('Bill', ")
               + SqlText::quote(QStringLiteral("04") + QString::number(level - 1)) + QStringLiteral(", ")
               + SqlText::quote(QStringLiteral("Auditing") + number) + QStringLiteral(", ")
               + SqlText::quote(DigitToChineseNumeral(number) + QStringLiteral("审")) + QStringLiteral(")");
    },
    {2, 10}};

} // namespace lm::client::sql
