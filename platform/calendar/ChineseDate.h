#pragma once

#include "platform/calendar/LunarCalendar.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace lm {

// A day of the Chinese calendar: lunar date, stem-branch (干支) names, zodiac animal, solar
// term and festival. Days are civil days in China Standard Time (UTC+8).
//
// Conventions:
// - the lunar year is named by the Gregorian year in which it begins, and the year pillar
//   and the zodiac animal follow that lunar year (they change on 正月初一, not at 立春);
// - the month pillar changes at the 节 solar terms (立春 opens the 寅 month); the day on which
//   a 节 falls already belongs to the new month;
// - the day pillar runs continuously (1949-10-01 is 甲子日);
// - the hour pillar follows the day stem, and 23:00-23:59 is the 子 hour of the next day.
class ChineseDate
{
public:
    explicit ChineseDate(const QDate &date);

    QDate date() const { return m_date; }

    int lunarYear() const { return m_month.year; }
    int lunarMonth() const { return m_month.signedNumber(); } // negative in a leap month
    int lunarDay() const;
    bool isLeapMonth() const { return m_month.leap; }

    QString yearPillar() const;
    QString monthPillar() const;
    QString dayPillar() const;
    QString zodiac() const;
    // The pillar of hour 0-23 of `date`.
    static QString hourPillar(const QDate &date, int hour);

    int solarTerm() const; // -1 when no term falls on this day
    QString solarTermName() const;
    QString festival() const; // empty when none

    QString lunarMonthName() const; // 正月 ... 冬月 腊月, 闰四月
    QString lunarDayName() const;   // 初一 ... 三十
    // What a calendar cell shows below the Gregorian day: a festival, else a solar term,
    // else the month name on the first day of a lunar month, else the lunar day.
    QString cellText() const;

    // Sexagenary position 0..59 (0 = 甲子) of the year, month and day.
    int yearCycleIndex() const;
    int monthCycleIndex() const;
    int dayCycleIndex() const;

    static QString cycleName(int index); // 0 = 甲子, 59 = 癸亥

private:
    QDate m_date;
    LunarMonth m_month;
};

} // namespace lm
