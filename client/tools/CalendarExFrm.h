#pragma once

#include <QDateTime>
#include <QDialog>

class QLabel;
class QPainter;
class QPushButton;
class QSpinBox;

namespace lm {
class LunarMonthGrid;
}

// The lunar calendar dialog "万年历" of the main menu: a lunar month grid and, for the chosen
// day and hour, the Gregorian date, the lunar date and the stem-branch names of the year,
// month, day and hour.
class TCalendarExFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TCalendarExFrm(QWidget *parent = nullptr);

    lm::LunarMonthGrid *calendar() const { return m_calendar; }

private:
    void CalendarChange();
    void CalendarDrawCell(QPainter *painter, int column, int row, const QRect &rect);
    void CalendarAfterDrawCell(QPainter *painter, int column, int row, const QRect &rect);
    void btnCurrentDateTimeClick();
    void refreshLabels(const QDateTime &time);
    bool isBirthdayCell(int column, int row) const;

    lm::LunarMonthGrid *m_calendar;
    QSpinBox *m_seYear;
    QSpinBox *m_seMonth;
    QSpinBox *m_seDay;
    QSpinBox *m_seHour;
    QLabel *m_lLunarYear;
    QLabel *m_lLunarMonth;
    QLabel *m_lLunarDay;
    QLabel *m_lLunarHour;
    QLabel *m_lGregorianCalendar;
    QLabel *m_lLunarCalendar;
    QPushButton *m_btnCurrentDateTime;
};

// Opens the lunar calendar dialog modally over `parent` and destroys it when it closes.
void execLunarCalendar(QWidget *parent);
