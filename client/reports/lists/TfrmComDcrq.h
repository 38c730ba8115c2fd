#pragma once

#include "client/reports/lists/TfrmComDczl.h"

class QCheckBox;
class QDateEdit;
class QLabel;

namespace lm::client {

// A document list over a date range: in the top panel the box "日期:" (F2, "按日期查看(&C)")
// and the two dates, which open with the range of the system settings
// (System/SystemSet.ini). Ticking or clearing the box, and leaving a date (Enter, closing its
// calendar, moving on), reloads the list and puts the focus back into the grid.
class TfrmComDcrq : public TfrmComDczl
{
    Q_OBJECT

public:
    explicit TfrmComDcrq(QWidget *parent = nullptr);

    QCheckBox *CheckBox1;
    QDateEdit *dtpRqa;
    QDateEdit *dtpRqb;
    QLabel *lblTo;
    QAction *aViewMode;
    QAction *aSetViewMode;

    // The range the list shows: both invalid while "日期:" is cleared.
    QDate periodFrom() const;
    QDate periodTo() const;

    virtual void aViewModeExecute();
    virtual void aSetViewModeExecute();
    virtual void dtpRqaCloseUp();
    virtual void CheckBox1Click();
    bool FormKeyDown(QKeyEvent *event) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateEdit *datePicker(const QString &name);
    bool inDatePicker(const QWidget *widget) const;
    void takeInitialRange();

    bool m_leavingDate = false;
};

} // namespace lm::client
