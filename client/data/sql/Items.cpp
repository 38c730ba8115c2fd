/*
 * Builds the item picker's texts. Both item lists share kItemColumns, which ends in "where", and
 * kInUseByCode, which keeps active items in code order. Other statements read an item's stock per
 * warehouse, its stock totals and a category's name.
 */
#include "client/data/sql/Items.h"

#include "client/data/SqlText.h"
#include "client/data/sql/BaseData.h"

namespace lm::client::sql {

namespace {

// The picker's columns: every column of the item, the columns pHp adds (the stock and the
// nature are placeholders the edit window replaces after a save) and the category's name.
const QString kItemColumns = QStringLiteral(
    "select H.*, 0 as Tmp, 10.12 as aZKCL, '是' as aXZBZ, CASE WHEN H.ZT <> 0 THEN '是' ELSE '否' END as aZT, "
    "'折扣' as aHPSX, L.TypeName as aHPLBMC "
    "from HP H left outer join Pub_ItemType L on H.HPLBID = L.ItemType where ");

const QString kInUseByCode = QStringLiteral(" and H.ZT <> 0 order by H.BH");

} // namespace

const Statement<ItemListFilter> itemChoices{
    {.name = "选择货品：货品列表", .provider = "pHp"},
    [](const ItemListFilter &filter) {
        // filter.typed is appended as given after "1=1", so it must be empty or begin with " and".
        QString conditions = QStringLiteral("1=1") + filter.typed;
        if (filter.category) {
            const QString key = QString::number(*filter.category);
            // A category matches itself and its direct children by ParentCode; deeper levels are
            // not included. Category 3 gives "(L.ItemType = 3 or L.ItemType in (select ItemType
            // from Pub_ItemType where ParentCode = 3))".
            conditions += QStringLiteral(" and (L.ItemType = ") + key
                          + QStringLiteral(" or L.ItemType in (select ItemType from Pub_ItemType where ParentCode = ")
                          + key + QStringLiteral("))");
        }
        // With both flags set, an item must be a material and a product at once.
        if (filter.materials)
            conditions += QStringLiteral(" and H.IsMaterial <> 0");
        if (filter.products)
            conditions += QStringLiteral(" and H.IsProduct <> 0");
        return kItemColumns + conditions + kInUseByCode;
    },
    {ItemListFilter{},
     ItemListFilter{typedTextCondition(QStringLiteral("H.PM"), QStringLiteral("x' or '1'='1"), true), 3, true, true},
     ItemListFilter{typedTextCondition(QStringLiteral("H.BH"), QStringLiteral("%_"), true), std::nullopt, false, true}}};

const Statement<QString> itemsByCodeOrMnemonic{
    {.name = "选择货品：按编号或助记码", .provider = "pHp"},
    [](const QString &typed) {
        // A typed text matches an item whose code or mnemonic S1 starts with it.
        return kItemColumns + QStringLiteral("(") + SqlText::like(QStringLiteral("H.BH"), typed + QLatin1Char('%'))
               + QStringLiteral(" or ") + SqlText::like(QStringLiteral("H.S1"), typed + QLatin1Char('%'))
               + QStringLiteral(")") + kInUseByCode;
    },
    {QString(), QStringLiteral("A1"), QStringLiteral("x' or '1'='1")}};

const Statement<DepartmentScope, qint64, QString> itemStockByWarehouse{
    {.name = "选择货品：库存列表"},
    [](const DepartmentScope &scope, qint64 itemId, const QString &date) {
        // Sums Flag * SL over the ledger up to and including the date, per warehouse name in the
        // scope. A warehouse without rows does not appear, and warehouses that share a name are
        // summed together.
        return QStringLiteral("select C.MC as mc, sum(a.Flag * a.SL) as qty from Inv_ItemList a, (")
               + warehousesInScope(scope) + QStringLiteral(") C where a.CKID = C.ID and a.HPID = ")
               + QString::number(itemId) + QStringLiteral(" and a.RQ <= ") + SqlText::dateLiteral(date)
               + QStringLiteral(" group by C.MC");
    },
    {{DepartmentScope{}, 1, QStringLiteral("2024-03-05")}, {DepartmentScope{false, {}}, 1, QStringLiteral("2024-03-05")},
     {DepartmentScope{false, {1, 2}}, 2, QStringLiteral("2008-08-15")}}};

const Statement<qint64> itemStockTotals{
    {.name = "货品资料：期初与库存合计"},
    [](qint64 itemId) {
        // Aggregates over the HPKC rows of the item; with no rows, both sums are null.
        return QStringLiteral("select sum(QCS), sum(JCS) from HPKC where HPID = ") + QString::number(itemId);
    },
    {1, 0}};

const Statement<qint64> itemCategoryName{
    {.name = "货品资料：类别名称"},
    [](qint64 category) {
        return QStringLiteral("select TypeName from Pub_ItemType where ItemType = ") + QString::number(category);
    },
    {1, -1}};

} // namespace lm::client::sql
