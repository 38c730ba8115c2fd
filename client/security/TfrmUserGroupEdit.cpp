/*
 * Builds the group edit dialog over the shared "AppUserGroup" data source, with the department
 * picked from the "Bm" list by ID and shown by MC. On show it marks gName and bmid as required,
 * opens the department list if needed, runs the base show and then labels the fields. After a save
 * it reopens the group set and moves back to the saved group.
 */
#include "client/security/TfrmUserGroupEdit.h"

#include "client/data/TData.h"
#include "client/security/FieldLabels.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"

namespace lm::client {

namespace {

const QString kGroupSet = QStringLiteral("AppUserGroup");
const QString kDepartmentSet = QStringLiteral("Bm");

} // namespace

TfrmUserGroupEdit::TfrmUserGroupEdit(QWidget *parent)
    : TfrmComEdit(parent)
    , m_department(new widgets::DbLookupCombo)
{
    setObjectName(QStringLiteral("frmUserGroupEdit"));
    setWindowTitle(QStringLiteral("用户组别"));
    // The name edit and the department combo bind to the same source, so both write into the
    // current row of the group set.
    DataSource *source = &Data().dataSource(kGroupSet);
    RzDBEdit_ID->bind(source, QStringLiteral("gName"));
    m_department->setObjectName(QStringLiteral("cbDepartment"));
    m_department->bind(source, QStringLiteral("bmid"));
    m_department->setListSource(&Data().dataSource(kDepartmentSet), QStringLiteral("ID"), QStringLiteral("MC"));
    addField(QStringLiteral("用户组别"), RzDBEdit_ID);
    addField(QStringLiteral("所属部门"), m_department);
}

void TfrmUserGroupEdit::FormShow()
{
    RequiredFields = QStringLiteral("gName;bmid");
    ClientDataSet &departments = Data().dataSet(kDepartmentSet);
    // Opened only when not active, so an already open department list is not fetched again.
    if (!departments.isActive())
        departments.open();
    TfrmComEdit::FormShow();
    setFieldLabels(*EditDataSet, {{QStringLiteral("gName"), QStringLiteral("用户组别")},
                                  {QStringLiteral("bmid"), QStringLiteral("所属部门")}});
}

void TfrmUserGroupEdit::MyAfterApplyUpdates()
{
    // The name is read before the close, because closing loses the current row; locate then finds
    // that group again among the fresh rows, with the name as key.
    const QString group = EditDataSet->fieldByName(QStringLiteral("gName"))->asString();
    EditDataSet->close();
    EditDataSet->open();
    EditDataSet->locate(QStringLiteral("gName"), group);
}

} // namespace lm::client
