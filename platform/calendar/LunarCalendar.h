#pragma once

#include <QDate>

namespace lm {

// One month of the Chinese lunar calendar.
struct LunarMonth
{
    QDate firstDay;
    int length = 0;  // 29 or 30 days
    int year = 0;    // the Gregorian year in which the lunar year begins
    int number = 0;  // 1..12
    bool leap = false;

    // The month number with a leap month written as a negative number (闰四月 = -4).
    int signedNumber() const { return leap ? -number : number; }
    bool contains(const QDate &date) const
    {
        return date >= firstDay && date < firstDay.addDays(length);
    }
};

namespace LunarCalendar {

// The span whose every day has been checked against the published calendar tables.
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2050;
QDate firstSupportedDate();
QDate lastSupportedDate();

// The lunar month containing `date`. Lunar dates come from ICU's Chinese calendar, with
// the few months of 1901-2050 in which ICU departs from the published calendar corrected.
LunarMonth monthOf(const QDate &date);

} // namespace LunarCalendar
} // namespace lm
