#pragma once

#include "client/basedata/framework/TfrmComJbzl.h"
#include "client/data/sql/Rights.h"

namespace lm::client {

// "员工资料": the staff of the departments the user sees, with the department tree at the
// left. Clicking a department lists the staff of that department and of every department
// below it; a parent cycle in the stored departments is reported and each department still
// listed once. Deleting a staff member deletes its photos in the same transaction.
//
// Documents use it as a picker: SetSelectMode(true) makes the caption "请选择员工" and hides
// the export button; picking a staff member who has left is refused, otherwise PickedKey is
// the name (XM), PickedCode the code (BH) and PickedDept the department's name.
class TfrmEemployee : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmEemployee(QWidget *parent = nullptr);

    void SetTreeParam() override;
    void FormShow() override;
    void OpenDataSet() override;
    void LoadEditForm(const QString &mode) override;
    void GetSearchModalValue() override;
    void FilterByTreeNode(bool wholeTree) override;
    QStringList StatementsDeletedWith() override;
    void pick() override;

private:
    // The departments whose staff the list shows.
    sql::DepartmentScope m_departments;
};

} // namespace lm::client
