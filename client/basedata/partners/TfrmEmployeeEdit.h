#pragma once

#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/partners/StaffFields.h"
#include "client/basedata/partners/StaffPhotos.h"

#include <QHash>

class QLabel;

namespace lm::widgets {
class DbLookupCombo;
}

namespace lm::client {

// "员工信息": one staff member with its photo. The photo shown is the current row's; moving to
// another row shows that row's and forgets a picture loaded but not stored. A picture loaded
// for a staff member already saved replaces the stored photo at once (old and new in one
// transaction); one loaded for a new staff member is saved with the row, in the row's
// transaction. The code, the name and the department are required; there is no duplicate
// check.
class TfrmEmployeeEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmEmployeeEdit(QWidget *parent = nullptr);

    // The control of a staff field (StaffFields), by field name.
    QWidget *control(const QString &field) const { return m_controls.value(field); }
    QLabel *photo() const { return m_photo; }

    void FormShow() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;
    void dsAfterScroll(ClientDataSet &dataSet) override;
    void sDataChange(Field *field) override;
    QList<remote::BatchStep> StepsSavedWith() override;

private:
    void buildPage();
    // "载入图片", "清空图片", "新增部门".
    void loadPicture();
    void clearPicture();
    void addDepartment();
    QWidget *makeControl(const StaffField &field, DataSource *source);
    bool isNewRow() const;
    qint64 staffId() const;
    void showPhoto(const StaffPhoto &photo);
    void showStoredPhoto();
    void fillMnemonicCode();

    QHash<QString, QWidget *> m_controls;
    widgets::DbLookupCombo *m_department = nullptr;
    QLabel *m_photo;
    // A picture chosen for a new row, stored when the row is saved.
    StaffPhoto m_chosen;
};

} // namespace lm::client
