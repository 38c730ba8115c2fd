/*
 * Builds reference lunar months from astronomy alone. It collects new-moon days in UTC+8, shifted
 * where the almanacs differ, and the days of the odd-numbered major terms. For each span from one
 * winter-solstice month to the next, it picks a leap month if there are 13 months, numbers the
 * months from 11, and records each month's first day. A month's length is the gap to the next
 * entry.
 */
#include "AstronomicalCalendar.h"

#include "platform/calendar/Astronomy.h"
#include "platform/calendar/SolarTerms.h"

#include <algorithm>

namespace {

// New moons within a few minutes after midnight (UTC+8) that the calendars of the time put
// on the previous day, as the Purple Mountain Observatory tables record.
QDate publishedNewMoonDay(const QDate &computed)
{
    static const QList<QDate> beijingMeridian = {
        QDate(1914, 11, 18), QDate(1916, 2, 4), QDate(1920, 11, 11),
    };
    return beijingMeridian.contains(computed) ? computed.addDays(-1) : computed;
}

} // namespace

QVector<AstronomicalMonth> astronomicalMonths(int firstYear, int lastYear)
{
    using namespace lm;
    QVector<QDate> newMoons;
    // The window runs from October of the year before to March after. That way the solstice month
    // of firstYear - 1 and the new moon after the last month are both present, and newMoons[i + 1]
    // exists for each month numbered below.
    const double from = static_cast<double>(QDate(firstYear - 1, 10, 1).toJulianDay());
    const double to = static_cast<double>(QDate(lastYear + 1, 3, 1).toJulianDay());
    for (int k = astronomy::lunationAtOrBefore(from); astronomy::newMoonInstant(k) < to; ++k) {
        const QDate day = QDate::fromJulianDay(astronomy::chinaDayNumber(astronomy::newMoonInstant(k)));
        newMoons.append(publishedNewMoonDay(day));
    }
    QVector<QDate> majorTerms;
    for (int year = firstYear - 1; year <= lastYear + 1; ++year) {
        for (int term = 1; term < SolarTerms::kCount; term += 2)
            majorTerms.append(SolarTerms::day(year, term));
    }
    auto hasMajorTerm = [&](const QDate &first, const QDate &next) {
        return std::any_of(majorTerms.begin(), majorTerms.end(),
                           [&](const QDate &d) { return d >= first && d < next; });
    };
    auto monthHolding = [&](const QDate &day) {
        return static_cast<int>(std::upper_bound(newMoons.begin(), newMoons.end(), day) - newMoons.begin()) - 1;
    };

    QVector<AstronomicalMonth> months;
    for (int year = firstYear - 1; year <= lastYear; ++year) {
        const int eleventh = monthHolding(SolarTerms::day(year, 23));
        const int nextEleventh = monthHolding(SolarTerms::day(year + 1, 23));
        int leap = -1;
        // Thirteen months between consecutive 11th months means one is a leap. Only the first
        // month after the solstice month that has no major term qualifies.
        if (nextEleventh - eleventh == 13) {
            for (int i = eleventh + 1; i < nextEleventh && leap < 0; ++i) {
                if (!hasMajorTerm(newMoons[i], newMoons[i + 1]))
                    leap = i;
            }
        }
        int number = 11;
        int lunarYear = year;
        for (int i = eleventh; i < nextEleventh; ++i) {
            // The leap month repeats its predecessor's number. In 2033 the month after the
            // solstice month is the leap, so it is appended as leap 11 and the next one becomes
            // 12.
            if (i > eleventh && i != leap) {
                number = number % 12 + 1;
                if (number == 1)
                    lunarYear = year + 1;
            }
            months.append({newMoons[i], lunarYear, number, i == leap});
        }
    }
    return months;
}
