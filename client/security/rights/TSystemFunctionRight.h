#pragma once

#include "client/data/sql/Rights.h"
#include "client/security/rights/ExcelPageSetup.h"

#include <QList>
#include <QString>

namespace lm::client { class TData; }

namespace lm::rights {

// The process's rights holder, created with the main window: the company settings read at
// start, the department scope of the logged-in user's group (computed once per run), and the
// right flags of the object whose rights were loaded last. The user "SYS" holds every right
// and sees every department.
class TSystemFunctionRight
{
public:
    // Reads the company settings; flags false, scope texts at their full-scope defaults.
    // Server errors propagate.
    explicit TSystemFunctionRight(client::TData &data);

    // Computes the department scope of the group. Returns a message for the user when the
    // stored departments hold a parent cycle (those departments are left out), else "".
    QString ComputeScope(const QString &userCode, const QString &groupName);

    // Fills the five flags and AuditLevels for one object: all true for "SYS", all false
    // when the group holds no grant for it.
    void LoadObjectRights(const QString &groupName, const QString &userCode, const QString &objectName);

    // Whether the user may perform audit level `level` of the object loaded last; Auditing
    // becomes the answer.
    bool HoldsAuditLevel(const QString &userCode, int level);

    // Right flags of the object loaded last.
    bool Insert = false;
    bool Delete = false;
    bool Auditing = false;
    bool UnAudit = false;
    bool Print = false;
    // Audit levels granted for that object: the number after "Auditing" in each item.
    QList<int> AuditLevels;

    // Company settings as read at creation.
    int fAuditNum = 0;
    QString fExportModalFile;
    int fExportModalRow = 0;
    TExcelPageSetup ExcelPageSetup;

    // Department scope: the departments as a condition list ("in (" + DeptIdList + ")"), and
    // the warehouses, departments and staff names in it as selects and derived tables (C).
    client::sql::DepartmentScope Scope;
    QString DeptIdList;
    QString WarehouseQuery;
    QString WarehouseSource;
    QString DeptQuery;
    QString DeptSource;
    QString StaffNameQuery;

private:
    void setScope(const client::sql::DepartmentScope &scope);

    client::TData &m_data;
};

} // namespace lm::rights
