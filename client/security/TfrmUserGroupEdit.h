#pragma once

#include "client/basedata/framework/TfrmComEdit.h"

namespace lm::widgets {
class DbLookupCombo;
}

namespace lm::client {

// "用户组别": a user group's name and department. Opened by the rights window in mode "A"
// or "M"; after a save the group list is fetched again so that the department name is current.
class TfrmUserGroupEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmUserGroupEdit(QWidget *parent = nullptr);

    widgets::DbLookupCombo *departmentBox() const { return m_department; }

    void FormShow() override;
    void MyAfterApplyUpdates() override;

private:
    widgets::DbLookupCombo *m_department;
};

} // namespace lm::client
