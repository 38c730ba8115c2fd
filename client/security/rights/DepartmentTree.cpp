#include "client/security/rights/DepartmentTree.h"

#include <QSet>

namespace lm::rights {

namespace {

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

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
        QSet<QString> passed{department.id.toLower()};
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

} // namespace lm::rights
