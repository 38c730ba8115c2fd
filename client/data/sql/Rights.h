#pragma once

#include "client/data/sql/Statement.h"

#include <QList>

// The statements of the rights holder: the company settings it caches, the grants of one
// object, and the department scope of a group. Group names and object names are free text
// and always reach them quoted.
namespace lm::client::sql {

// The departments a user sees: every department, or exactly the listed IDs (none listed:
// no department at all).
struct DepartmentScope
{
    bool all = true;
    QList<qint64> ids;

    // The scope as the inside of "in (...)": a subquery of every department ID, the IDs
    // joined by ",", or -1 (an ID no row has) for an empty scope, so the condition stays
    // valid SQL and matches nothing.
    QString idList() const;
};

// A scope select (warehousesInScope, departmentsInScope) as the derived table C that other
// queries select from.
QString scopeSource(const QString &scopeQuery);

// The settings the holder caches: number of audit levels, export template and its head
// rows, page setup.
extern const Statement<> rightsCompanySettings;
// The department of a group (its bmid), at most one row.
extern const Statement<QString> groupDepartment;
// Every department with its parent, in the table's order.
extern const Statement<> departmentParents;
// The granted items of one object for a group. Arguments: group, object name.
extern const Statement<QString, QString> objectRights;
// The warehouses (through pCk), departments with their parent's name (through pBm) and staff
// names of a scope.
extern const Statement<DepartmentScope> warehousesInScope;
extern const Statement<DepartmentScope> departmentsInScope;
extern const Statement<DepartmentScope> staffNamesInScope;

} // namespace lm::client::sql
