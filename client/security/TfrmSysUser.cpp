/*
 * Manages the users of the shared AppUser dataset through the common list form and a small edit
 * window bound to the same set. The list hides the status tabs and banner, and refuses to modify
 * or delete the SYS row. The edit window offers only the groups the operator may assign, presets
 * new users to the first group, locks the group of SYS, and rejects a post without a group before
 * the base checks run.
 */
#include "client/security/TfrmSysUser.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Security.h"
#include "client/security/FieldLabels.h"
#include "client/security/GroupAssignment.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/RequiredFieldCheck.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>

namespace lm::client {

namespace {

// The list and the edit window share this set, so the edit window binds to the same current row.
const QString kUserSet = QStringLiteral("AppUser");

bool isAdministrator(const ClientDataSet &dataSet)
{
    // toUpper makes the test case-insensitive, so "sys" counts too; a closed or empty set is never
    // the administrator.
    return dataSet.isActive() && !dataSet.isEmpty()
           && dataSet.fieldByName(QStringLiteral("uCode"))->asString().toUpper() == QLatin1String("SYS");
}

} // namespace

TfrmSysUser::TfrmSysUser(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName(QStringLiteral("frmSysUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    TableName = QStringLiteral("AppUser");
    setListSource(&Data().dataSource(kUserSet));
    grid()->dataSetModel()->setColumnFields({QStringLiteral("uCode"), QStringLiteral("uName"), QStringLiteral("gName")});
}

void TfrmSysUser::FormShow()
{
    // The base runs first, then its status tabs and the banner's parent are hidden and the delete
    // and export commands shown.
    TfrmComJbzl::FormShow();
    statusTabs()->hide();
    banner()->parentWidget()->hide();
    aExportSql->setVisible(true);
    aDel->setVisible(true);
}

void TfrmSysUser::OpenDataSet()
{
    TfrmComJbzl::OpenDataSet();
    setFieldLabels(*ListDataSet, {{QStringLiteral("uCode"), QStringLiteral("用户代码")},
                                  {QStringLiteral("uName"), QStringLiteral("用户名称")},
                                  {QStringLiteral("gName"), QStringLiteral("组别")}});
    // The header signal makes the grid show the new labels for columns 0 to 2.
    emit grid()->dataSetModel()->headerDataChanged(Qt::Horizontal, 0, 2);
}

void TfrmSysUser::LoadEditForm(const QString &mode)
{
    // The edit window is assigned before the base load runs.
    EditForm = new TfrmSysUserEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

bool TfrmSysUser::refuseAdministrator(const QString &message)
{
    // False, meaning "go on", when there is no list set or the row is not SYS; true after showing
    // the warning.
    if (!ListDataSet || !isAdministrator(*ListDataSet))
        return false;
    widgets::messageBox(message, QStringLiteral("用户管理"), widgets::MessageIcon::Warning);
    return true;
}

void TfrmSysUser::aModifyExecute()
{
    if (!refuseAdministrator(QStringLiteral("不能修改 'SYS - 管理员' 的资料!")))
        TfrmComJbzl::aModifyExecute();
}

void TfrmSysUser::aDelExecute()
{
    if (!refuseAdministrator(QStringLiteral("不能删除 'SYS - 管理员' 的资料!")))
        TfrmComJbzl::aDelExecute();
}

TfrmSysUserEdit::TfrmSysUserEdit(QWidget *parent)
    : TfrmComEdit(parent)
    , m_name(new widgets::DbEdit)
    , m_group(new widgets::DbComboBox)
{
    setObjectName(QStringLiteral("frmSysUserEdit"));
    setWindowTitle(QStringLiteral("用户"));
    DataSource *source = &Data().dataSource(kUserSet);
    // The inherited ID editor is bound to uCode.
    RzDBEdit_ID->bind(source, QStringLiteral("uCode"));
    m_name->setObjectName(QStringLiteral("edtName"));
    m_name->bind(source, QStringLiteral("uName"));
    m_group->setObjectName(QStringLiteral("cbGroup"));
    m_group->bind(source, QStringLiteral("gName"));
    addField(QStringLiteral("用户代码"), RzDBEdit_ID);
    addField(QStringLiteral("用户名称"), m_name);
    addField(QStringLiteral("组别"), m_group);
}

void TfrmSysUserEdit::FormShow()
{
    // Set on each show, before the base FormShow.
    RequiredFields = QStringLiteral("gName");
    AutoIdOnInsert = true;
    QStringList groups;
    {
        PooledDataSet list(Data());
        list->setCommandText(sql::userGroupNames());
        list->open();
        for (list->first(); !list->eof(); list->next())
            groups.append(list->fieldByName(QStringLiteral("gName"))->asString());
    }
    // The first name in query order, even when the operator may not assign it; empty when there
    // are no groups.
    m_defaultGroup = groups.value(0);
    for (const QString &group : std::as_const(groups)) {
        // The drop-down lists only the groups mayAssignGroup allows.
        if (mayAssignGroup(Data(), group))
            m_group->addItem(group);
    }
    TfrmComEdit::FormShow();
    setFieldLabels(*EditDataSet, {{QStringLiteral("uCode"), QStringLiteral("用户代码")},
                                  {QStringLiteral("uName"), QStringLiteral("用户名称")},
                                  {QStringLiteral("gName"), QStringLiteral("组别")}});
    // findText gives -1 when the row's group is not offered, which leaves nothing selected.
    m_group->setCurrentIndex(m_group->findText(EditDataSet->fieldByName(QStringLiteral("gName"))->asString()));
    // The SYS row's group is locked.
    if (EditDataSet->fieldByName(QStringLiteral("uCode"))->asString().toUpper() == QLatin1String("SYS"))
        m_group->setEnabled(false);
}

void TfrmSysUserEdit::dsOnNewRecord(ClientDataSet &dataSet)
{
    TfrmComEdit::dsOnNewRecord(dataSet);
    // The default group is set after the base's new-record setup, so it is not overwritten there.
    dataSet.fieldByName(QStringLiteral("gName"))->setAsString(m_defaultGroup);
}

void TfrmSysUserEdit::dsBeforePost(ClientDataSet &dataSet)
{
    // The group list is a drop-down, which the edit window's required check passes over.
    if (dataSet.fieldByName(QStringLiteral("gName"))->asString().isEmpty()) {
        widgets::messageBox(widgets::notEnteredMessage(QStringLiteral("组别")), QString(), widgets::MessageIcon::Warning);
        m_group->setFocus();
        // Abort cancels the post and keeps focus on the group list.
        throw Abort();
    }
    TfrmComEdit::dsBeforePost(dataSet);
}

void TfrmSysUserEdit::SetDuplicateValue()
{
    // Duplicates are checked on uCode of AppUser, and the message names "用户代码".
    setTextDuplicateRule(QStringLiteral("用户代码"), QStringLiteral("AppUser"), QStringLiteral("uCode"),
                         EditDataSet->fieldByName(QStringLiteral("uCode"))->asString());
}

} // namespace lm::client
