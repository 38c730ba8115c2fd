/*
 * Builds the rights holder. The constructor sets the full default scope and then reads one row of
 * company settings. ComputeScope narrows the scope to the departments under the group's
 * department. LoadObjectRights parses one object's grant text into flags and audit levels, which
 * HoldsAuditLevel then consults. Each entry point tests for "SYS" without regard to case and
 * grants it everything without a query.
 */
#include "client/security/rights/TSystemFunctionRight.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/security/rights/DepartmentTree.h"

namespace lm::rights {

namespace {

bool isSys(const QString &userCode)
{
    return userCode.toUpper() == QLatin1String("SYS");
}

const QString kAuditing = QStringLiteral("Auditing");

} // namespace

TSystemFunctionRight::TSystemFunctionRight(client::TData &data)
    : m_data(data)
{
    // The default scope is set before the settings query, so the scope texts exist even when the
    // early return below is taken.
    setScope(client::sql::DepartmentScope{});
    client::PooledDataSet settings(data);
    settings->setCommandText(client::sql::rightsCompanySettings());
    settings->open();
    // No settings row: the company fields keep their defaults.
    if (settings->eof())
        return;
    fAuditNum = settings->fieldByName(QStringLiteral("fAuditNum"))->value().toInt();
    fExportModalFile = settings->fieldByName(QStringLiteral("fExportModalFile"))->value().toString();
    fExportModalRow = settings->fieldByName(QStringLiteral("fExportModalRow"))->value().toInt();
    ExcelPageSetup.read(settings->fieldByName(QStringLiteral("fExcelPageSetup"))->value().toString());
}

void TSystemFunctionRight::setScope(const client::sql::DepartmentScope &scope)
{
    Scope = scope;
    DeptIdList = scope.idList();
    WarehouseQuery = client::sql::warehousesInScope(scope);
    WarehouseSource = client::sql::scopeSource(WarehouseQuery);
    DeptQuery = client::sql::departmentsInScope(scope);
    DeptSource = client::sql::scopeSource(DeptQuery);
    StaffNameQuery = client::sql::staffNamesInScope(scope);
}

QString TSystemFunctionRight::ComputeScope(const QString &userCode, const QString &groupName)
{
    if (isSys(userCode))
        return QString();
    // An empty or "0" department gives an empty scope in below(); a root that matches no stored
    // department, such as a deleted one, also leaves the ids empty.
    const QString root = client::QueryScalar(m_data, client::sql::groupDepartment(groupName)).toString();
    const DepartmentTree::Scope found = DepartmentTree::read(m_data).below(root);

    // Not the full scope. The stored text IDs become numbers through toLongLong, which gives 0 for
    // text that is not a number.
    client::sql::DepartmentScope scope{false, {}};
    for (const QString &id : found.ids)
        scope.ids << id.toLongLong();
    // The narrowed scope is applied even when cycles were found; those departments are simply
    // absent from it.
    setScope(scope);

    if (found.inCycle.isEmpty())
        return QString();
    return QStringLiteral("部门资料的上级部门构成循环（部门 ID：%1），这些部门不在本用户的可见范围内。"
                          "请在部门资料中改正它们的上级部门。")
        .arg(found.inCycle.join(QStringLiteral("、")));
}

void TSystemFunctionRight::LoadObjectRights(const QString &groupName, const QString &userCode,
                                            const QString &objectName)
{
    AuditLevels.clear();
    if (isSys(userCode)) {
        Insert = Delete = Auditing = UnAudit = Print = true;
        return;
    }
    const QString items = client::QueryScalar(m_data, client::sql::objectRights(groupName, objectName)).toString();
    // Each flag tests the whole text, so any item containing the word sets it; for example
    // "Auditing1" sets Auditing, while "UnAudit" does not contain "Auditing".
    Insert = items.contains(QLatin1String("Insert"));
    Delete = items.contains(QLatin1String("Delete"));
    Auditing = items.contains(kAuditing);
    UnAudit = items.contains(QLatin1String("UnAudit"));
    Print = items.contains(QLatin1String("Print"));
    for (const QString &item : items.split(QLatin1Char(','))) {
        // Example: "Auditing10" gives at 0, the rest is "10", so level 10 is added. A bare
        // "Auditing" fails toInt and adds no level.
        const int at = item.indexOf(kAuditing);
        if (at < 0)
            continue;
        bool ok = false;
        const int level = item.mid(at + kAuditing.size()).trimmed().toInt(&ok);
        if (ok)
            AuditLevels << level;
    }
}

bool TSystemFunctionRight::HoldsAuditLevel(const QString &userCode, int level)
{
    // Overwrites the Auditing flag loaded earlier, so after this call it reflects only this level.
    Auditing = isSys(userCode) || AuditLevels.contains(level);
    return Auditing;
}

} // namespace lm::rights
