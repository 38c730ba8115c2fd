#pragma once

#include "client/data/sql/Statement.h"
#include "client/data/sql/Uses.h"

// The statements of the catalogue windows: duplicate checks before a new row is saved and the
// next code of the code lists. Typed text reaches them quoted; table and column names are the
// windows' own constants.
namespace lm::client::sql {

// The column of every row of the table whose column equals the text (quoted).
// Arguments: table, column, text.
extern const Statement<QString, QString, QString> catalogueValueRows;
// The department with this code (ID).
extern const Statement<qint64> departmentsWithCode;
// The item category with this code (ItemType).
extern const Statement<qint64> itemTypesWithCode;
// The code-list entries with this name (ItemType, TypeName).
extern const Statement<QString> projectEntriesNamed;
// The next code of the code lists: the largest ItemType + 1, 1 when there is none.
extern const Statement<> nextProjectCode;

// The catalogues stored as trees (each row names its parent in ParentCode).
// Where a department is used: warehouses, user groups and staff. Where an item category is
// used: items.
inline constexpr std::array kDepartmentUses{
    std::pair{"CK", "F1"},
    std::pair{"AppUserGroup", "bmid"},
    std::pair{"YG", "bmid"},
};
inline constexpr std::array kItemTypeUses{
    std::pair{"HP", "hplbid"},
};
// Every row's key and parent (key, ParentCode). Arguments: table, key column.
extern const Statement<QString, QString> treeParents;
// How many rows have this row as their parent (a row naming itself does not count).
// Arguments: table, key column, the row's key.
extern const Statement<QString, QString, qint64> treeChildCount;
// Delete the row with this key only while no row names it as parent and nothing uses it,
// check and delete in one statement: no row affected means it stays (a child or a use came
// meanwhile, or it is gone already).
extern const Statement<qint64> deleteUnusedDepartment;
extern const Statement<qint64> deleteUnusedItemType;
extern const Statement<qint64> deleteChildlessProjectEntry;
// The income and expense categories of the category picker, with the picker's condition
// (" and ..." pieces whose typed values are quoted, or nothing).
extern const Statement<QString> incomeExpenseCategoryChoices;
// Condition pieces (" and ...") that lists and pickers append to their where clause.
// The documents of a list's status tab: Draft (not audited at every level yet, a null uFlag
// counting as no level), Audited (uFlag has reached the company's number of audit levels);
// All: no condition.
enum class AuditFilter { All, Draft, Audited };
QString auditStateCondition(AuditFilter filter, int auditLevels);
// A picker's search box: the column begins with the typed text, or contains it when
// `anywhere`; the text is quoted, its "%" and "_" keep their wildcard meaning.
QString typedTextCondition(const QString &column, const QString &typed, bool anywhere);
// The class of the income and expense categories: expense (SRL = 0) or income.
QString categoryClassCondition(bool expense);
// The choices of the multi-select dialog (id, mc), by ID.
extern const Statement<> warehouseChoices;
extern const Statement<> customerChoices;
extern const Statement<> supplierChoices;

} // namespace lm::client::sql
