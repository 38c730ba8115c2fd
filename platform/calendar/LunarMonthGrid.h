#pragma once

#include "platform/calendar/ChineseDate.h"

#include <QDate>
#include <QWidget>

namespace lm {

// A month grid of seven columns and seven rows: a title row with the short weekday names,
// then the days of the shown month. Each day cell shows the Gregorian day and, smaller
// below it, the lunar day, the lunar month name on the first day of a lunar month, or a
// solar term or festival. The shown date stays within 1901-2050.
class LunarMonthGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kColumns = 7;
    static constexpr int kRows = 7;

    // Starts on the machine's date today (lm::Clock).
    explicit LunarMonthGrid(QWidget *parent = nullptr);

    QDate date() const { return m_date; }
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }
    int day() const { return m_date.day(); }

    // A date outside 1901-2050 is ignored.
    void setDate(const QDate &date);
    void setYear(int year);   // keeps the day, or takes the month's last day
    void setMonth(int month); // keeps the day, or takes the month's last day
    void setDay(int day);     // a day the month does not have is ignored

    // 0 = Sunday first.
    int startOfWeek() const { return m_startOfWeek; }
    void setStartOfWeek(int day);

    // The day of the shown month in a cell; 0 for the title row and empty cells.
    int dayAt(int column, int row) const;
    QRect cellRect(int column, int row) const;

    // The shown date in the Chinese calendar.
    ChineseDate chineseDate() const { return ChineseDate(m_date); }
    int lunarYear() const { return chineseDate().lunarYear(); }
    int lunarMonth() const { return chineseDate().lunarMonth(); }
    int lunarDay() const { return chineseDate().lunarDay(); }
    QString yearPillar() const { return chineseDate().yearPillar(); }
    QString monthPillar() const { return chineseDate().monthPillar(); }
    QString dayPillar() const { return chineseDate().dayPillar(); }
    QString zodiac() const { return chineseDate().zodiac(); }
    static QString hourPillar(const QDateTime &time);

    QSize sizeHint() const override { return {374, 252}; }

signals:
    // After the shown date changed, by a click on a day cell or by a setter.
    void changed();
    // Emitted while painting: before a day cell is drawn (the receiver may paint its
    // background) and after it (the receiver may paint over it). Receivers must be
    // connected directly, as the painter is only valid during the call.
    void drawCell(QPainter *painter, int column, int row, const QRect &rect);
    void afterDrawCell(QPainter *painter, int column, int row, const QRect &rect);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int firstDayColumn() const;
    void paintTitle(QPainter &painter, int column, const QRect &rect);
    void paintDay(QPainter &painter, int column, int row, const QRect &rect);

    QDate m_date;
    int m_startOfWeek = 0;
};

} // namespace lm
