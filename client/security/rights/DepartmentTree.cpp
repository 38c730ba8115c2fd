/*
 * Loads each department's ID and parent from the open account set into a flat list, and answers
 * questions about it by walking parent links. IDs are compared without regard to case through
 * same(), and find is a linear search, so below walks one chain per stored department. A walk
 * stops at the root, at an empty or "0" parent, at an unknown ID, or at a department it has
 * already passed, which marks a cycle.
 */
#include "client/security/rights/DepartmentTree.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Rights.h"

#include <QSet>

namespace lm::rights {

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

DepartmentTree DepartmentTree::read(client::TData &data)
{
    QList<Department> departments;
    client::PooledDataSet rows(data);
    rows->setCommandText(client::sql::departmentParents());
    rows->open();
    const Field *id = rows->fieldByName(QStringLiteral("ID"));
    const Field *parent = rows->fieldByName(QStringLiteral("ParentCode"));
    for (rows->first(); !rows->eof(); rows->next())
        departments.append({id->value().toString(), parent->value().toString()});
    return DepartmentTree(std::move(departments));
}

const DepartmentTree::Department *DepartmentTree::find(const QString &id) const
{
    for (const Department &department : m_departments) {
        if (same(department.id, id))
            return &department;
    }
    return nullptr;
}

DepartmentTree::Scope DepartmentTree::below(const QString &root) const
{
    Scope scope;
    if (root.isEmpty() || root == QLatin1String("0")) // no department (a missing row reads as 0)
        return scope;
    for (const Department &department : m_departments) {
        // The set starts with the department itself, so a chain that comes back to it counts as a
        // cycle; keys are lowered to agree with same().
        QSet<QString> passed{department.id.toLower()};
        // A department equal to the root counts at once. Example with 1 at the top, 2 under 1 and
        // 3 under 2, root "1": for 3 the walk goes 2, then 1, which matches, so 3 is in scope.
        QString current = same(department.id, root) ? department.id : department.parent;
        for (;;) {
            if (same(current, root)) {
                scope.ids << department.id;
                break;
            }
            if (current.isEmpty() || current == QLatin1String("0"))
                break;
            const Department *parent = find(current);
            if (!parent)
                break;
            // Example with 5 and 6 each the other's parent and root "1": for 5, passed is {5};
            // current 6 is found and added; current becomes 5, found again and already passed, so
            // 5 goes to inCycle.
            if (passed.contains(parent->id.toLower())) {
                scope.inCycle << department.id;
                break;
            }
            passed.insert(parent->id.toLower());
            current = parent->parent;
        }
    }
    return scope;
}

QStringList DepartmentTree::cycleThrough(const QString &id) const
{
    QStringList chain;
    QSet<QString> passed;
    for (const Department *department = find(id); department; department = find(department->parent)) {
        // Only a repeat of `id` itself closes its cycle. For 7 whose parent is 7 the chain is [7];
        // if `id` only leads into a loop above it, the repeat is another department and the result
        // is empty.
        if (passed.contains(department->id.toLower()))
            return same(department->id, id) ? chain : QStringList();
        passed.insert(department->id.toLower());
        chain << department->id;
    }
    return {};
}

} // namespace lm::rights
