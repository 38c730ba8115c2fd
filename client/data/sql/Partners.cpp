/*
 * Defines the staff, supplier and customer statements that Partners.h declares, each as a name
 * with an optional provider or use, a lambda that turns its arguments into SQL text, and a list of
 * argument sets. IDs are written into the text with QString::number, and table names are pasted in
 * as given. The two deletions append the condition that unusedCondition builds from kSupplierUses
 * or kCustomerUses, so the not-in-use check is part of the same delete.
 */
#include "client/data/sql/Partners.h"

namespace lm::client::sql {

namespace {

// Department scopes for staffList's argument sets: a default-constructed one, one with all false
// and no IDs, and one with all false and IDs 1 and 2.
const DepartmentScope kAll;
const DepartmentScope kNone{false, {}};
const DepartmentScope kSome{false, {1, 2}};

} // namespace

const Statement<DepartmentScope> staffList{
    {.name = "员工资料列表", .provider = "pYg"},
    [](const DepartmentScope &departments) {
        // When departments.all is set, no where clause is added; otherwise rows are limited to the
        // IDs that idList() yields. The inner join drops staff whose BMID names no department, and
        // a JSFF other than 1 or 2 gives a null aJSFF.
        return QStringLiteral("select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC, "
                              "CASE WHEN Y.YWYBZ <> 0 THEN '是' ELSE '否' END as aYWYBZ, "
                              "CASE WHEN Y.JSFF = 1 THEN '月薪' WHEN Y.JSFF = 2 THEN '计件' END as aJSFF, "
                              "CASE WHEN Y.LZ <> 0 THEN '是' ELSE '否' END as aLZ "
                              "from YG Y inner join BM C on Y.BMID = C.ID")
               + (departments.all ? QString() : QStringLiteral(" where C.ID in (") + departments.idList() + u')')
               + QStringLiteral(" order by Y.BH");
    },
    {kAll, kNone, kSome}};

// Returns every column of the Yg_Pict rows of one YGID; deleteStaffPhotos removes exactly these
// rows.
const Statement<qint64> staffPhotos{
    {.name = "员工照片"},
    [](qint64 staffId) { return QStringLiteral("select * from Yg_Pict where YGID = ") + QString::number(staffId); },
    {1, 0}};

const Statement<qint64> deleteStaffPhotos{
    {.name = "删除员工照片", .use = Use::Execute},
    [](qint64 staffId) { return QStringLiteral("delete from Yg_Pict where YGID = ") + QString::number(staffId); },
    {-1}};

const Statement<QString, qint64> nameById{
    {.name = "按ID取名称"},
    [](const QString &table, qint64 id) {
        return QStringLiteral("select MC from ") + table + QStringLiteral(" where ID = ") + QString::number(id);
    },
    {{QStringLiteral("BM"), 1}, {QStringLiteral("DQ"), 1}, {QStringLiteral("YGLB"), 0}}};

const Statement<> suppliersInUse{
    {.name = "供应商资料列表", .provider = "pGys"},
    [] { return QStringLiteral("select G.*, G.QMJE - G.YXJE as aSJJE from GYS G where G.ZT = 0 order by G.BH"); }};

const Statement<> customersInUse{
    {.name = "客户资料列表", .provider = "pKh"},
    [] {
        return QStringLiteral("select K.*, D.MC as aDQMC, K.QMJE - K.YXJE as aSJJE "
                              "from KH K left join DQ D on K.DQID = D.ID where K.ZT = 0 order by K.BH");
    }};

const Statement<qint64> deleteUnusedSupplier{
    {.name = "删除未使用的供应商", .use = Use::Execute},
    [](qint64 id) {
        // The ID test and the unused condition sit in one where clause, so running it again for a
        // deleted supplier affects no rows.
        return QStringLiteral("delete from GYS where ID = ") + QString::number(id) + unusedCondition(kSupplierUses, id);
    },
    {9999}};

const Statement<qint64> deleteUnusedCustomer{
    {.name = "删除未使用的客户", .use = Use::Execute},
    [](qint64 id) {
        return QStringLiteral("delete from KH where ID = ") + QString::number(id) + unusedCondition(kCustomerUses, id);
    },
    {9999}};

const Statement<QString, qint64> partnerBalance{
    {.name = "往来单位余额"},
    [](const QString &table, qint64 id) {
        // The table name is pasted before the where clause, so it must be a table that has QMJE,
        // YXJE and ID columns.
        return QStringLiteral("select QMJE, QMJE - YXJE as aSJJE from ") + table + QStringLiteral(" where ID = ")
               + QString::number(id);
    },
    {{QStringLiteral("GYS"), 1}, {QStringLiteral("KH"), 1}}};

} // namespace lm::client::sql
