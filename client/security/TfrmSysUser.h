#pragma once

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TfrmComJbzl.h"

namespace lm::widgets {
class DbComboBox;
class DbEdit;
} // namespace lm::widgets

namespace lm::client {

// "用户管理": the user list (code, name, group). The built-in administrator "SYS" can be
// neither modified nor deleted here.
class TfrmSysUser : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmSysUser(QWidget *parent = nullptr);

    void FormShow() override;
    void OpenDataSet() override;
    void LoadEditForm(const QString &mode) override;
    void aModifyExecute() override;
    void aDelExecute() override;

private:
    // The current row is "SYS": says so (the text names what was refused) and answers true.
    bool refuseAdministrator(const QString &message);
};

// The user edit dialog: code, name and a group the operator may assign. A new user has no
// password; it sets one with "更换密码".
class TfrmSysUserEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmSysUserEdit(QWidget *parent = nullptr);

    widgets::DbEdit *nameBox() const { return m_name; }
    widgets::DbComboBox *groupBox() const { return m_group; }

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;
    void dsBeforePost(ClientDataSet &dataSet) override;
    void SetDuplicateValue() override;

private:
    widgets::DbEdit *m_name;
    widgets::DbComboBox *m_group;
    QString m_defaultGroup;
};

} // namespace lm::client
