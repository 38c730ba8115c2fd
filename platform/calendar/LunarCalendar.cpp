#include "platform/calendar/LunarCalendar.h"

#include <QMap>
#include <QMutex>
#include <QMutexLocker>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <stdexcept>

namespace lm::LunarCalendar {
namespace {

// A month that ICU places on another day or labels otherwise than the calendar of record
// (Purple Mountain Observatory tables; GB/T 33661-2017 since 1929). ICU's own astronomy is
// a few minutes off: a new moon close to midnight lands on the wrong day, and three times a
// major term close to a new moon moves the leap month. Each entry is the month as
// published; it replaces the ICU month that begins within one day of it.
struct PublishedMonth
{
    int gregorianYear;
    int gregorianMonth;
    int gregorianDay;
    int lunarYear;
    int month; // negative for a leap month
};
constexpr PublishedMonth kPublishedMonths[] = {
    {1917, 3, 23, 1917, -2}, // ICU: 三月, then 闰三月
    {1917, 4, 21, 1917, 3},
    {1922, 6, 25, 1922, -5}, // ICU: 六月, then 闰六月
    {1922, 7, 24, 1922, 6},
    {1954, 2, 3, 1954, 1},   // new moon 23:55; ICU begins the month a day later
    {1955, 2, 22, 1955, 2},  // new moon 23:54
    {1987, 7, 26, 1987, -6}, // ICU: 七月, then 闰七月
    {1987, 8, 24, 1987, 7},
    {1999, 1, 17, 1998, 12}, // new moon 23:46
    {2012, 8, 17, 2012, 7},  // new moon 23:54
    {2018, 11, 8, 2018, 10}, // new moon 00:02; ICU begins the month a day earlier
    {2027, 2, 6, 2027, 1},   // new moon 23:56
    {2030, 2, 3, 2030, 1},   // new moon 00:07
};

class IcuChineseCalendar
{
public:
    IcuChineseCalendar()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_calendar.reset(icu::Calendar::createInstance(
            icu::TimeZone::createTimeZone("Asia/Shanghai"),
            icu::Locale("zh_CN@calendar=chinese"), status));
        if (U_FAILURE(status) || !m_calendar)
            throw std::runtime_error("ICU Chinese calendar unavailable");
    }

    struct Day
    {
        int year;
        int month;
        bool leap;
        int day;
    };

    Day dayOf(const QDate &date)
    {
        UErrorCode status = U_ZERO_ERROR;
        // Noon keeps the day clear of any time-zone edge.
        const QDateTime noon(date, QTime(12, 0), Qt::OffsetFromUTC, 8 * 3600);
        m_calendar->setTime(static_cast<UDate>(noon.toMSecsSinceEpoch()), status);
        Day d;
        // ICU counts extended years from 2637 BCE; year 1 of that count began in 2636 BCE.
        d.year = m_calendar->get(UCAL_EXTENDED_YEAR, status) - 2637;
        d.month = m_calendar->get(UCAL_MONTH, status) + 1;
        d.leap = m_calendar->get(UCAL_IS_LEAP_MONTH, status) != 0;
        d.day = m_calendar->get(UCAL_DATE, status);
        if (U_FAILURE(status))
            throw std::runtime_error("ICU Chinese calendar failed");
        return d;
    }

    // The month containing `date` as ICU reckons it.
    LunarMonth monthOf(const QDate &date)
    {
        const Day d = dayOf(date);
        LunarMonth month;
        month.firstDay = date.addDays(1 - d.day);
        month.year = d.year;
        month.number = d.month;
        month.leap = d.leap;
        month.length = dayOf(month.firstDay.addDays(29)).day == 1 ? 29 : 30;
        return month;
    }

private:
    std::unique_ptr<icu::Calendar> m_calendar;
};

const PublishedMonth *publishedMonthNear(const QDate &icuFirstDay)
{
    for (const PublishedMonth &p : kPublishedMonths) {
        const QDate first(p.gregorianYear, p.gregorianMonth, p.gregorianDay);
        if (qAbs(first.daysTo(icuFirstDay)) <= 1)
            return &p;
    }
    return nullptr;
}

class MonthTable
{
public:
    LunarMonth monthOf(const QDate &date)
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_months.upperBound(date.toJulianDay());
        if (it != m_months.begin() && std::prev(it)->contains(date))
            return *std::prev(it);
        const LunarMonth month = computeMonthOf(date);
        m_months.insert(month.firstDay.toJulianDay(), month);
        return month;
    }

private:
    // ICU's month start, moved to the published start where the two differ.
    static QDate firstDayOf(const LunarMonth &icuMonth)
    {
        const PublishedMonth *p = publishedMonthNear(icuMonth.firstDay);
        return p ? QDate(p->gregorianYear, p->gregorianMonth, p->gregorianDay) : icuMonth.firstDay;
    }

    static LunarMonth published(const LunarMonth &icuMonth, const QDate &firstDay,
                                const QDate &nextFirstDay)
    {
        LunarMonth month = icuMonth;
        if (const PublishedMonth *p = publishedMonthNear(icuMonth.firstDay)) {
            month.year = p->lunarYear;
            month.number = qAbs(p->month);
            month.leap = p->month < 0;
        }
        month.firstDay = firstDay;
        month.length = static_cast<int>(firstDay.daysTo(nextFirstDay));
        return month;
    }

    LunarMonth icuMonthAfter(const LunarMonth &icuMonth)
    {
        return m_icu.monthOf(icuMonth.firstDay.addDays(icuMonth.length));
    }

    LunarMonth computeMonthOf(const QDate &date)
    {
        const LunarMonth icu = m_icu.monthOf(date);
        const LunarMonth icuNext = icuMonthAfter(icu);
        const QDate first = firstDayOf(icu);
        const QDate nextFirst = firstDayOf(icuNext);

        if (date >= nextFirst) // the next month begins a day earlier than ICU has it
            return published(icuNext, nextFirst, firstDayOf(icuMonthAfter(icuNext)));
        if (date < first) { // this month begins a day later: the date ends the month before
            const LunarMonth icuPrevious = m_icu.monthOf(icu.firstDay.addDays(-1));
            return published(icuPrevious, firstDayOf(icuPrevious), first);
        }
        return published(icu, first, nextFirst);
    }

    QMutex m_mutex;
    IcuChineseCalendar m_icu;
    QMap<qint64, LunarMonth> m_months;
};

} // namespace

QDate firstSupportedDate()
{
    return QDate(kFirstYear, 1, 1);
}

QDate lastSupportedDate()
{
    return QDate(kLastYear, 12, 31);
}

LunarMonth monthOf(const QDate &date)
{
    static MonthTable table;
    return table.monthOf(date);
}

} // namespace lm::LunarCalendar
