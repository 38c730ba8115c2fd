#pragma once

#include <QWidget>

class QCalendarWidget;

// The month calendar window "万年历" that document and report windows open with their
// command "万年历(&C)". One instance is shared: it belongs to the window that requested it
// first and goes with it. Closing it only hides it.
class TfrmWnl : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmWnl(QWidget *owner = nullptr);

    QCalendarWidget *monthCalendar() const { return m_monthCalendar; }

private:
    QCalendarWidget *m_monthCalendar;
};

// Shows the shared month calendar set to today, without blocking `requester`; creates it,
// owned by the requester's window, when it does not exist.
void showMonthCalendar(QWidget *requester);

// The shared month calendar window, or null while none exists.
TfrmWnl *monthCalendarWindow();
