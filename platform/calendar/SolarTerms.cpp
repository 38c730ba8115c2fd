#include "platform/calendar/SolarTerms.h"

#include "platform/calendar/Astronomy.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <cmath>

namespace lm::SolarTerms {
namespace {

constexpr const char16_t *kNames[kCount] = {
    u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨",
    u"立夏", u"小满", u"芒种", u"夏至", u"小暑", u"大暑", u"立秋", u"处暑",
    u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至",
};

// Days printed in the almanacs of the time where they differ from the day of the modern
// computation in UTC+8 (Purple Mountain Observatory tables). Until 1928 the almanacs were
// reckoned for the Beijing meridian, about 14 minutes behind UTC+8: that moves only a term of
// the first quarter hour after midnight, to the day before. Every other term keeps the day of
// its computed instant.
struct PublishedDay
{
    int year;
    int term;
    int month;
    int day;
};
constexpr PublishedDay kPublishedDays[] = {
    {1917, 22, 12, 7},  // 大雪, computed 8 Dec 00:01
    {1927, 16, 9, 8},   // 白露, computed 9 Sep 00:05
    {1928, 11, 6, 21},  // 夏至, computed 22 Jun 00:06
    {1979, 1, 1, 21},   // 大寒, computed seconds before midnight on 20 Jan
};

struct YearTerms
{
    std::array<double, kCount> instantUT; // Julian days
    std::array<QDate, kCount> day;
};

QDateTime chinaTimeOf(double jdUT)
{
    const double jdChina = jdUT + 8.0 / 24.0;
    const qint64 dayNumber = static_cast<qint64>(std::floor(jdChina + 0.5));
    const double fraction = jdChina + 0.5 - static_cast<double>(dayNumber);
    const int seconds = static_cast<int>(std::lround(fraction * 86400.0));
    return QDateTime(QDate::fromJulianDay(dayNumber), QTime(0, 0), Qt::OffsetFromUTC, 8 * 3600)
        .addSecs(seconds);
}

YearTerms computeYear(int year)
{
    YearTerms terms;
    // 小寒 falls about 5 January; each term follows about 15.2 days later.
    const double jan5 = static_cast<double>(QDate(year, 1, 5).toJulianDay()) - 0.5;
    for (int term = 0; term < kCount; ++term) {
        const double guess = jan5 + term * 365.2422 / kCount;
        terms.instantUT[term] = astronomy::solarLongitudeInstant(longitude(term), guess);
        terms.day[term] = QDate::fromJulianDay(astronomy::chinaDayNumber(terms.instantUT[term]));
    }
    for (const PublishedDay &p : kPublishedDays) {
        if (p.year == year)
            terms.day[p.term] = QDate(p.year, p.month, p.day);
    }
    return terms;
}

const YearTerms &yearTerms(int year)
{
    static QMutex mutex;
    static QHash<int, YearTerms> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(year);
    if (it == cache.end())
        it = cache.insert(year, computeYear(year));
    return *it; // entries are never removed, so the reference stays valid
}

} // namespace

QString name(int term)
{
    return QString::fromUtf16(kNames[term]);
}

int longitude(int term)
{
    return (285 + 15 * term) % 360;
}

QDateTime moment(int year, int term)
{
    return chinaTimeOf(yearTerms(year).instantUT[term]);
}

QDate day(int year, int term)
{
    return yearTerms(year).day[term];
}

int termOn(const QDate &date)
{
    const YearTerms &terms = yearTerms(date.year());
    // Terms of one Gregorian month are the pair 2(m-1) and 2(m-1)+1.
    const int first = 2 * (date.month() - 1);
    for (int term = first; term <= first + 1; ++term) {
        if (terms.day[term] == date)
            return term;
    }
    return -1;
}

int lastMajorTermAtOrBefore(const QDate &date)
{
    int year = date.year();
    for (int term = 2 * (date.month() - 1); term >= 0; term -= 2) {
        if (day(year, term) <= date)
            return year * kCount + term;
    }
    --year;
    return year * kCount + 22; // 大雪 of the year before
}

} // namespace lm::SolarTerms
