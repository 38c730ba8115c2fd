#pragma once

#include "client/data/sql/Rights.h"
#include "client/data/sql/Statement.h"

#include <optional>

// The statements of the item picker and the item edit window. Typed text reaches them quoted;
// the picker's typed conditions arrive as " and ..." pieces built with SqlText.
namespace lm::client::sql {

// What the item picker lists besides "in use": the conditions of its filter boxes, a category
// with its direct sub-categories, items marked as material, items marked as product.
struct ItemListFilter
{
    QString typed;                  // " and ..." pieces with their values quoted, or nothing
    std::optional<qint64> category; // the category's own items and those of its children
    bool materials = false;
    bool products = false;
};

// The items in use the picker lists, by code, through pHp.
extern const Statement<ItemListFilter> itemChoices;
// The items in use whose code or mnemonic code begins with the typed text, by code, through pHp.
extern const Statement<QString> itemsByCodeOrMnemonic;
// An item's stock per warehouse name (mc, qty) up to and including a date ("yyyy-mm-dd"),
// counting only the warehouses of the department scope. Arguments: scope, item, date.
extern const Statement<DepartmentScope, qint64, QString> itemStockByWarehouse;
// An item's opening and stock quantities summed over every warehouse (no row: both null).
extern const Statement<qint64> itemStockTotals;
// The name of an item category (TypeName), at most one row.
extern const Statement<qint64> itemCategoryName;

} // namespace lm::client::sql
