/*
 * Holds the data module's fixed dataset texts, which take no arguments, and two lookups; each
 * Statement pairs a name, and for datasets a provider, with a function that builds the text.
 */
#include "client/data/sql/DataModule.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

const Statement<> appUsers{
    {.name = "数据集 AppUser", .provider = "pAppUser"},
    [] { return QStringLiteral("select * from AppUser"); }};

const Statement<> appGroupDesktopClasses{
    {.name = "数据集 AppGroupDesktopClass", .provider = "pAppGroupDesktopClass"},
    [] { return QStringLiteral("select * from AppGroupDesktopClass"); }};

const Statement<> appMenu{
    {.name = "数据集 AppMenu", .provider = "pAppMenu"},
    [] { return QStringLiteral("select * from AppMenu order by mIndex"); }};

// Gives one row per settlement line: ZJE is the header's total, repeated on each of its lines, and
// BCJE is the line's own amount.
const Statement<> settlementHistory{
    {.name = "数据集 XsSkgc / CgFkgc / XsThgc"},
    [] { return QStringLiteral("select Z.DJBH,Z.RQ,Z.JE as ZJE,M.JE as BCJE from XSSKZB Z,XSSK M where Z.ID=M.ZBID"); }};

const Statement<> otherStockChangeItems{
    {.name = "数据集 QtkcbdHpHelp"},
    [] { return QStringLiteral("select H.BH as aBH, H.PM as aPM, H.DW as aDW from HP H,QTKCBD Q where H.ID=Q.HPID"); }};

const Statement<> productList{
    {.name = "数据集 QProducts", .provider = "pPub"},
    [] { return QStringLiteral("SELECT BH,PM,GG from Hp order by BH"); }};

// Reads fAuditNum from every CompanyInfo row, since no where clause narrows it.
const Statement<> auditLevels{
    {.name = "审核级数"},
    [] { return QStringLiteral("select fAuditNum from CompanyInfo"); }};

const Statement<qint64> orderNumber{
    {.name = "采购订单编号"},
    [](qint64 orderId) { return QStringLiteral("select DJBH from CGDDZB where ID = ") + SqlText::literal(orderId); },
    {1}};

} // namespace lm::client::sql
