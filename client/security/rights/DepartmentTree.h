#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lm::client {
class TData;
}

namespace lm::rights {

// The departments as stored (ID and parent as texts, compared without regard to case), and
// which of them lie under a given department.
class DepartmentTree
{
public:
    struct Department
    {
        QString id;
        QString parent;
    };

    explicit DepartmentTree(QList<Department> departments) : m_departments(std::move(departments)) {}
    // The departments of the open account set, as stored now.
    static DepartmentTree read(client::TData &data);

    struct Scope
    {
        QStringList ids;           // in stored order
        QStringList inCycle;       // departments whose parent chain loops, left out of the scope
    };

    // The department `root` and every department whose parent chain reaches it. A chain ends
    // at "0", an empty parent or an unknown ID; one that comes back to a department it has
    // already passed is a cycle, and its department is not in the scope. An empty root or
    // "0" (the top, no department) gives an empty scope.
    Scope below(const QString &root) const;

    // The departments of the parent cycle through `id`, from `id` up along the chain; empty
    // when its chain ends without coming back to it (also when it only leads into a cycle
    // above).
    QStringList cycleThrough(const QString &id) const;

private:
    const Department *find(const QString &id) const;

    QList<Department> m_departments;
};

} // namespace lm::rights
