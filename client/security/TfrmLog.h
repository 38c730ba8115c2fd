#pragma once

#include "client/basedata/framework/TfrmComJbzl.h"

class QFrame;
class QPushButton;

namespace lm::widgets {
class DateEdit;
}

namespace lm::client {

// "操作日志": the rows of AppLog. Its delete command purges by date: a panel asks for the
// last day to delete ("确定要删除 [date] 及之前的日志资料吗?"); "是(&Y)" deletes every row of that
// day and before and fetches the list again.
class TfrmLog : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmLog(QWidget *parent = nullptr);

    QFrame *purgePanel() const { return m_panel; }
    widgets::DateEdit *purgeDate() const { return m_date; }
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }

    void FormShow() override;
    void OpenDataSet() override;
    void aDelExecute() override;

private:
    void purge();

    QFrame *m_panel;
    widgets::DateEdit *m_date;
    QPushButton *m_yes;
    QPushButton *m_no;
};

} // namespace lm::client
