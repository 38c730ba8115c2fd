/*
 * QtTest cases for ChineseDate and SolarTerms over 1901-2050. They check listed Spring Festival
 * dates and leap months, lunar dates near midnight new moons, and a day-by-day comparison with
 * astronomicalMonths. They also check solar-term days and moments, including the almanac
 * overrides, against a reference-ephemeris file. The rest cover the stem-branch pillars, the
 * zodiac and the cell text the month grid draws. QTest runs each slot once per row of its _data
 * slot.
 */
#include "AstronomicalCalendar.h"

#include "platform/calendar/Astronomy.h"
#include "platform/calendar/ChineseDate.h"
#include "platform/calendar/SolarTerms.h"

#include <QFile>
#include <QMap>
#include <QTest>

using lm::ChineseDate;
namespace SolarTerms = lm::SolarTerms;

namespace {

// Returns an invalid QDate if text is not yyyy-MM-dd.
QDate iso(const char *text)
{
    return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Reverse lookup of a term by name. Returning -1 lets a test assert that a row's term exists
// before using it as an index.
int termNamed(const QString &name)
{
    for (int term = 0; term < SolarTerms::kCount; ++term) {
        if (SolarTerms::name(term) == name)
            return term;
    }
    return -1;
}

// 正月初一 of every lunar year that begins in 1901-2050 (Purple Mountain Observatory tables).
const char *const kSpringFestivals =
    "1901-02-19 1902-02-08 1903-01-29 1904-02-16 1905-02-04 1906-01-25 1907-02-13 1908-02-02 1909-01-22 "
    "1910-02-10 1911-01-30 1912-02-18 1913-02-06 1914-01-26 1915-02-14 1916-02-03 1917-01-23 1918-02-11 "
    "1919-02-01 1920-02-20 1921-02-08 1922-01-28 1923-02-16 1924-02-05 1925-01-24 1926-02-13 1927-02-02 "
    "1928-01-23 1929-02-10 1930-01-30 1931-02-17 1932-02-06 1933-01-26 1934-02-14 1935-02-04 1936-01-24 "
    "1937-02-11 1938-01-31 1939-02-19 1940-02-08 1941-01-27 1942-02-15 1943-02-05 1944-01-25 1945-02-13 "
    "1946-02-02 1947-01-22 1948-02-10 1949-01-29 1950-02-17 1951-02-06 1952-01-27 1953-02-14 1954-02-03 "
    "1955-01-24 1956-02-12 1957-01-31 1958-02-18 1959-02-08 1960-01-28 1961-02-15 1962-02-05 1963-01-25 "
    "1964-02-13 1965-02-02 1966-01-21 1967-02-09 1968-01-30 1969-02-17 1970-02-06 1971-01-27 1972-02-15 "
    "1973-02-03 1974-01-23 1975-02-11 1976-01-31 1977-02-18 1978-02-07 1979-01-28 1980-02-16 1981-02-05 "
    "1982-01-25 1983-02-13 1984-02-02 1985-02-20 1986-02-09 1987-01-29 1988-02-17 1989-02-06 1990-01-27 "
    "1991-02-15 1992-02-04 1993-01-23 1994-02-10 1995-01-31 1996-02-19 1997-02-07 1998-01-28 1999-02-16 "
    "2000-02-05 2001-01-24 2002-02-12 2003-02-01 2004-01-22 2005-02-09 2006-01-29 2007-02-18 2008-02-07 "
    "2009-01-26 2010-02-14 2011-02-03 2012-01-23 2013-02-10 2014-01-31 2015-02-19 2016-02-08 2017-01-28 "
    "2018-02-16 2019-02-05 2020-01-25 2021-02-12 2022-02-01 2023-01-22 2024-02-10 2025-01-29 2026-02-17 "
    "2027-02-06 2028-01-26 2029-02-13 2030-02-03 2031-01-23 2032-02-11 2033-01-31 2034-02-19 2035-02-08 "
    "2036-01-28 2037-02-15 2038-02-04 2039-01-24 2040-02-12 2041-02-01 2042-01-22 2043-02-10 2044-01-30 "
    "2045-02-17 2046-02-06 2047-01-26 2048-02-14 2049-02-02 2050-01-23";

// Every leap month of 1901-2050: lunar year, month, first day.
struct LeapMonth
{
    // Compared against ChineseDate::lunarYear and used as the QMap key.
    int year;
    // Stored positive here; negated when compared with lunarMonth().
    int month;
    const char *firstDay;
};
// Keyed by year in the test, so two entries for one year would collapse into one.
const LeapMonth kLeapMonths[] = {
    {1903, 5, "1903-06-25"}, {1906, 4, "1906-05-23"}, {1909, 2, "1909-03-22"},
    {1911, 6, "1911-07-26"}, {1914, 5, "1914-06-23"}, {1917, 2, "1917-03-23"},
    {1919, 7, "1919-08-25"}, {1922, 5, "1922-06-25"}, {1925, 4, "1925-05-22"},
    {1928, 2, "1928-03-22"}, {1930, 6, "1930-07-26"}, {1933, 5, "1933-06-23"},
    {1936, 3, "1936-04-21"}, {1938, 7, "1938-08-25"}, {1941, 6, "1941-07-24"},
    {1944, 4, "1944-05-22"}, {1947, 2, "1947-03-23"}, {1949, 7, "1949-08-24"},
    {1952, 5, "1952-06-22"}, {1955, 3, "1955-04-22"}, {1957, 8, "1957-09-24"},
    {1960, 6, "1960-07-24"}, {1963, 4, "1963-05-23"}, {1966, 3, "1966-04-21"},
    {1968, 7, "1968-08-24"}, {1971, 5, "1971-06-23"}, {1974, 4, "1974-05-22"},
    {1976, 8, "1976-09-24"}, {1979, 6, "1979-07-24"}, {1982, 4, "1982-05-23"},
    {1984, 10, "1984-11-23"}, {1987, 6, "1987-07-26"}, {1990, 5, "1990-06-23"},
    {1993, 3, "1993-04-22"}, {1995, 8, "1995-09-25"}, {1998, 5, "1998-06-24"},
    {2001, 4, "2001-05-23"}, {2004, 2, "2004-03-21"}, {2006, 7, "2006-08-24"},
    {2009, 5, "2009-06-23"}, {2012, 4, "2012-05-21"}, {2014, 9, "2014-10-24"},
    {2017, 6, "2017-07-23"}, {2020, 4, "2020-05-23"}, {2023, 2, "2023-03-22"},
    {2025, 6, "2025-07-25"}, {2028, 5, "2028-06-23"}, {2031, 3, "2031-04-22"},
    {2033, 11, "2033-12-22"}, {2036, 6, "2036-07-23"}, {2039, 5, "2039-06-22"},
    {2042, 2, "2042-03-22"}, {2044, 7, "2044-08-23"}, {2047, 5, "2047-06-23"},
    {2050, 3, "2050-04-21"},
};

} // namespace

// Slots are grouped as lunar dates, solar terms, pillars and cell text.
class ChineseDateTest : public QObject
{
    Q_OBJECT

private slots:
    void springFestival_data();
    void springFestival();
    void leapMonthsAreExactlyThePublishedOnes();
    void lunarDate_data();
    void lunarDate();
    void everyDayMatchesTheAstronomicalReckoning();

    void solarTermDay_data();
    void solarTermDay();
    void solarTermMoment_data();
    void solarTermMoment();
    void everyTermMatchesTheReferenceEphemeris();
    void everyYearHasItsTermsInCalendarOrder();

    void dayPillar_data();
    void dayPillar();
    void monthPillarChangesOnTheMajorTerm_data();
    void monthPillarChangesOnTheMajorTerm();
    void yearPillarAndZodiacFollowTheLunarYear_data();
    void yearPillarAndZodiacFollowTheLunarYear();
    void hourPillar_data();
    void hourPillar();

    void cellText_data();
    void cellText();
};

void ChineseDateTest::springFestival_data()
{
    QTest::addColumn<QDate>("date");
    const QStringList dates = QString::fromLatin1(kSpringFestivals).split(' ');
    // 150 lunar years begin in 1901-2050, so a lost or merged entry in the string fails here
    // instead of silently dropping a row.
    QCOMPARE(dates.size(), 150);
    for (const QString &text : dates)
        QTest::newRow(qPrintable(text)) << QDate::fromString(text, Qt::ISODate);
}

void ChineseDateTest::springFestival()
{
    QFETCH(QDate, date);
    const ChineseDate newYear(date);
    // The day before must be the plain 12th month of the previous lunar year. A leap 12th would
    // report -12 and fail.
    QCOMPARE(newYear.lunarYear(), date.year());
    QCOMPARE(newYear.lunarMonth(), 1);
    QCOMPARE(newYear.lunarDay(), 1);
    QCOMPARE(newYear.festival(), QStringLiteral("春节"));
    const ChineseDate eve(date.addDays(-1));
    QCOMPARE(eve.lunarYear(), date.year() - 1);
    QCOMPARE(eve.lunarMonth(), 12);
    QCOMPARE(eve.festival(), QStringLiteral("除夕"));
}

void ChineseDateTest::leapMonthsAreExactlyThePublishedOnes()
{
    QMap<int, QPair<int, QDate>> expected;
    // Negated, since the product reports a leap month as a negative month number (see lunarDate,
    // which ties the sign to isLeapMonth).
    for (const LeapMonth &leap : kLeapMonths)
        expected.insert(leap.year, {-leap.month, iso(leap.firstDay)});

    QMap<int, QPair<int, QDate>> found;
    // Every day is scanned and each leap month's first day kept. The QMap comparison therefore
    // fails on a missing or extra leap, a wrong number, or a first day off by one.
    for (QDate d(1901, 1, 1); d <= QDate(2050, 12, 31); d = d.addDays(1)) {
        const ChineseDate c(d);
        if (c.isLeapMonth() && c.lunarDay() == 1)
            found.insert(c.lunarYear(), {c.lunarMonth(), d});
    }
    QCOMPARE(found, expected);
}

void ChineseDateTest::lunarDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    // Each row gives a date and its expected lunar year, month (negative when leap) and day.
    QTest::newRow("first day of the range") << QDate(1901, 1, 1) << 1900 << 11 << 11;
    QTest::newRow("last day of the range") << QDate(2050, 12, 31) << 2050 << 11 << 18;
    // 2033 has a leap after the 11th month. 11-22 starts the 11th, 12-22 its leap, and 2034-01-20
    // the 12th, still in lunar year 2033.
    QTest::newRow("2033 leap 11th, first day") << QDate(2033, 12, 22) << 2033 << -11 << 1;
    QTest::newRow("2033 11th month") << QDate(2033, 11, 22) << 2033 << 11 << 1;
    QTest::newRow("2034 12th after leap 11th") << QDate(2034, 1, 20) << 2033 << 12 << 1;
    QTest::newRow("2023 leap 2nd") << QDate(2023, 4, 19) << 2023 << -2 << 29;
    QTest::newRow("2025 leap 6th") << QDate(2025, 8, 22) << 2025 << -6 << 29;
    QTest::newRow("2020 leap 4th") << QDate(2020, 6, 20) << 2020 << -4 << 29;
    QTest::newRow("1984 leap 10th") << QDate(1984, 12, 21) << 1984 << -10 << 29;
    // New moons within minutes of midnight.
    QTest::newRow("2018-11-08 new moon 00:02") << QDate(2018, 11, 8) << 2018 << 10 << 1;
    // The day before the 00:02 new moon is the 30th, so the month boundary sits exactly at
    // midnight UTC+8.
    QTest::newRow("2018-11-07") << QDate(2018, 11, 7) << 2018 << 9 << 30;
    QTest::newRow("2012 七夕") << QDate(2012, 8, 23) << 2012 << 7 << 7;
    QTest::newRow("1999-01-17 new moon 23:46") << QDate(1999, 1, 17) << 1998 << 12 << 1;
    // Before 1929 the calendar was reckoned for the Beijing meridian.
    QTest::newRow("1914-11-17 Beijing meridian") << QDate(1914, 11, 17) << 1914 << 10 << 1;
    // 1920-11-11 is a computed new-moon day that publishedNewMoonDay moves back one day. The
    // product must agree.
    QTest::newRow("1920-11-10 Beijing meridian") << QDate(1920, 11, 10) << 1920 << 10 << 1;
}

void ChineseDateTest::lunarDate()
{
    QFETCH(QDate, date);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    const ChineseDate c(date);
    QCOMPARE(c.lunarYear(), year);
    QCOMPARE(c.lunarMonth(), month);
    QCOMPARE(c.lunarDay(), day);
    // Ties the sign convention to isLeapMonth: the month is negative exactly when it is a leap
    // month.
    QCOMPARE(c.isLeapMonth(), month < 0);
}

void ChineseDateTest::everyDayMatchesTheAstronomicalReckoning()
{
    const QVector<AstronomicalMonth> months = astronomicalMonths(1901, 2050);
    qint64 checked = 0;
    // Stops one short because each month's end is the next entry's first day. Reference months
    // overlap the range edges, so days outside 1901-2050 are skipped.
    for (int i = 0; i + 1 < months.size(); ++i) {
        const AstronomicalMonth &m = months[i];
        const int length = static_cast<int>(m.firstDay.daysTo(months[i + 1].firstDay));
        // Any other length means the reference itself has a gap or a doubled new moon. The message
        // names that month.
        QVERIFY2(length == 29 || length == 30, qPrintable(m.firstDay.toString(Qt::ISODate)));
        for (QDate d = m.firstDay; d < months[i + 1].firstDay; d = d.addDays(1)) {
            if (d.year() < 1901 || d.year() > 2050)
                continue;
            const ChineseDate c(d);
            const int month = m.leap ? -m.number : m.number;
            const int day = static_cast<int>(m.firstDay.daysTo(d)) + 1;
            // Stops at the first mismatch, printing both year/month/day triples, for example
            // "2033-12-22 is 2033/11/1, expected 2033/-11/1".
            if (c.lunarYear() != m.year || c.lunarMonth() != month || c.lunarDay() != day) {
                QFAIL(qPrintable(QStringLiteral("%1 is %2/%3/%4, expected %5/%6/%7")
                                     .arg(d.toString(Qt::ISODate)).arg(c.lunarYear())
                                     .arg(c.lunarMonth()).arg(c.lunarDay())
                                     .arg(m.year).arg(month).arg(day)));
            }
            ++checked;
        }
    }
    // Proves each day was checked once: 150 × 365 + 37 leap days = 54787.
    QCOMPARE(checked, QDate(1901, 1, 1).daysTo(QDate(2050, 12, 31)) + 1);
}

void ChineseDateTest::solarTermDay_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QDate>("date");
    // The lookup year comes from the date, which works because every term falls in a fixed
    // Gregorian month (checked in everyYearHasItsTermsInCalendarOrder).
    QTest::newRow("2024 立春") << QStringLiteral("立春") << QDate(2024, 2, 4);
    QTest::newRow("2024 清明") << QStringLiteral("清明") << QDate(2024, 4, 4);
    QTest::newRow("2023 冬至") << QStringLiteral("冬至") << QDate(2023, 12, 22);
    QTest::newRow("2000 春分") << QStringLiteral("春分") << QDate(2000, 3, 20);
    QTest::newRow("1949 秋分") << QStringLiteral("秋分") << QDate(1949, 9, 23);
    QTest::newRow("1901 小寒") << QStringLiteral("小寒") << QDate(1901, 1, 6);
    QTest::newRow("2050 冬至") << QStringLiteral("冬至") << QDate(2050, 12, 22);
    // Terms within a minute or two of midnight (UTC+8).
    QTest::newRow("1911 立夏 00:00") << QStringLiteral("立夏") << QDate(1911, 5, 7);
    QTest::newRow("1917 小满 23:58") << QStringLiteral("小满") << QDate(1917, 5, 21);
    QTest::newRow("1923 雨水 23:59") << QStringLiteral("雨水") << QDate(1923, 2, 19);
    QTest::newRow("1948 惊蛰 23:57") << QStringLiteral("惊蛰") << QDate(1948, 3, 5);
    QTest::newRow("1950 谷雨 23:59") << QStringLiteral("谷雨") << QDate(1950, 4, 20);
    QTest::newRow("1951 冬至 00:00") << QStringLiteral("冬至") << QDate(1951, 12, 23);
    QTest::newRow("1978 小雪 00:04") << QStringLiteral("小雪") << QDate(1978, 11, 23);
    QTest::newRow("1982 小寒 00:02") << QStringLiteral("小寒") << QDate(1982, 1, 6);
    QTest::newRow("1984 大暑 23:58") << QStringLiteral("大暑") << QDate(1984, 7, 22);
    QTest::newRow("2008 小满 00:00") << QStringLiteral("小满") << QDate(2008, 5, 21);
    QTest::newRow("2014 惊蛰 00:02") << QStringLiteral("惊蛰") << QDate(2014, 3, 6);
    QTest::newRow("2016 小暑 00:03") << QStringLiteral("小暑") << QDate(2016, 7, 7);
    QTest::newRow("2021 冬至 23:59") << QStringLiteral("冬至") << QDate(2021, 12, 21);
    // Minutes before midnight: the Beijing meridian of the almanacs before 1929 keeps the day.
    QTest::newRow("1912 小雪 23:48") << QStringLiteral("小雪") << QDate(1912, 11, 22);
    QTest::newRow("1913 秋分 23:53") << QStringLiteral("秋分") << QDate(1913, 9, 23);
    // Days as the almanacs of the time printed them.
    QTest::newRow("1917 大雪") << QStringLiteral("大雪") << QDate(1917, 12, 7);
    QTest::newRow("1927 白露") << QStringLiteral("白露") << QDate(1927, 9, 8);
    QTest::newRow("1928 夏至") << QStringLiteral("夏至") << QDate(1928, 6, 21);
    QTest::newRow("1979 大寒") << QStringLiteral("大寒") << QDate(1979, 1, 21);
}

void ChineseDateTest::solarTermDay()
{
    QFETCH(QString, term);
    QFETCH(QDate, date);
    const int index = termNamed(term);
    QVERIFY(index >= 0);
    // Checks both directions plus the neighbours. An override must leave no term on the computed
    // day, for example 1917-12-08 must report -1.
    QCOMPARE(SolarTerms::day(date.year(), index), date);
    QCOMPARE(SolarTerms::termOn(date), index);
    QCOMPARE(ChineseDate(date).solarTermName(), term);
    QCOMPARE(SolarTerms::termOn(date.addDays(-1)), -1);
    QCOMPARE(SolarTerms::termOn(date.addDays(1)), -1);
}

void ChineseDateTest::solarTermMoment_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QDateTime>("moment"); // China Standard Time, to the minute
    // A fixed +08:00 offset keeps the comparison independent of the machine's time zone.
    const auto cst = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::OffsetFromUTC, 8 * 3600);
    };
    QTest::newRow("2024 立春") << QStringLiteral("立春") << cst(2024, 2, 4, 16, 27);
    QTest::newRow("2023 冬至") << QStringLiteral("冬至") << cst(2023, 12, 22, 11, 27);
    QTest::newRow("2021 夏至") << QStringLiteral("夏至") << cst(2021, 6, 21, 11, 32);
    QTest::newRow("2000 春分") << QStringLiteral("春分") << cst(2000, 3, 20, 15, 35);
    QTest::newRow("2024 春分") << QStringLiteral("春分") << cst(2024, 3, 20, 11, 6);
}

void ChineseDateTest::solarTermMoment()
{
    QFETCH(QString, term);
    QFETCH(QDateTime, moment);
    const QDateTime computed = SolarTerms::moment(moment.date().year(), termNamed(term));
    // The expected minute is treated as the window [moment, moment + 60 s]. Comparing to its
    // middle with a tolerance of 30 s accepts exactly that window: 16:27:45 passes for 16:27, but
    // 16:28:10 is 40 s off and fails.
    QVERIFY2(qAbs(computed.secsTo(moment.addSecs(30))) <= 30,
             qPrintable(computed.toString(Qt::ISODate)));
}

// Every term of 1901-2050 against instants computed with an independent ephemeris; the
// table's header names its source and the Delta T model it assumes.
void ChineseDateTest::everyTermMatchesTheReferenceEphemeris()
{
    QFile file(QFINDTESTDATA("data/solar_terms_1901_2050.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    int rows = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (line.startsWith(u'#'))
            continue;
        const QStringList field = line.split(u' ', Qt::SkipEmptyParts);
        // Fields are year, term index, date, time and the reference's Delta T in seconds.
        QCOMPARE(field.size(), 5);
        const int year = field[0].toInt();
        const int term = field[1].toInt();
        const QDateTime reference(QDate::fromString(field[2], Qt::ISODate),
                                  QTime::fromString(field[3], Qt::ISODate), Qt::OffsetFromUTC,
                                  8 * 3600);
        QVERIFY2(reference.isValid(), qPrintable(line));
        ++rows;

        // The same Delta T, so that the comparison is of the sun's position alone.
        const QDate date = reference.date();
        // Decimal year from the day of the year: 2024-07-02 is day 184 of 366, giving 2024 +
        // 183/366 = 2024.5.
        const double decimalYear =
            date.year() + (date.dayOfYear() - 1) / static_cast<double>(date.daysInYear());
        QVERIFY2(qAbs(lm::astronomy::deltaTSeconds(decimalYear) - field[4].toDouble()) < 1.0,
                 qPrintable(line));

        const QDateTime moment = SolarTerms::moment(year, term);
        // Allows 60 s either side of the reference instant.
        QVERIFY2(qAbs(moment.secsTo(reference)) <= 60,
                 qPrintable(line + QStringLiteral(" computed ") + moment.toString(Qt::ISODate)));

        // The day is the reference's, but for a term within a minute of midnight, where the
        // almanacs of record may have the other day, and for a term of the quarter hour after
        // midnight until 1928, when the almanacs reckoned for the Beijing meridian.
        const QDate day = SolarTerms::day(year, term);
        if (day == date)
            continue;
        const int secondsIntoDay = reference.time().msecsSinceStartOfDay() / 1000;
        // Distance to the nearer midnight: 23:59:30 gives 30 s and 00:00:40 gives 40 s, both
        // accepted.
        const bool atMidnight = qMin(secondsIntoDay, 86400 - secondsIntoDay) < 60;
        // Accepts only a move to the previous day, in 1928 or earlier, within 15 minutes after
        // midnight. That covers the 1917, 1927 and 1928 overrides (computed 00:01, 00:05, 00:06).
        const bool beijingMeridian =
            year <= 1928 && secondsIntoDay < 15 * 60 && day == date.addDays(-1);
        QVERIFY2(atMidnight || beijingMeridian,
                 qPrintable(line + QStringLiteral(" printed on ") + day.toString(Qt::ISODate)));
    }
    // 150 years × 24 terms = 3600 rows, so a truncated file fails.
    QCOMPARE(rows, 150 * SolarTerms::kCount);
}

void ChineseDateTest::everyYearHasItsTermsInCalendarOrder()
{
    for (int year = 1901; year <= 2050; ++year) {
        for (int term = 0; term < SolarTerms::kCount; ++term) {
            const QDate day = SolarTerms::day(year, term);
            // Term t must fall in month t / 2 + 1 of its own year: 0 and 1 in January, 22 and 23
            // in December. termOn and lastMajorTermAtOrBefore rely on this pairing.
            QCOMPARE(day.year(), year);
            QCOMPARE(day.month(), term / 2 + 1);
            // Even terms on day 9 or earlier and odd terms on day 18 or later keep the two terms
            // of a month apart.
            QVERIFY(term % 2 == 0 ? day.day() <= 9 : day.day() >= 18);
        }
    }
}

void ChineseDateTest::dayPillar_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("pillar");
    // 1949-11-30 is 60 days later and 1949-09-30 one day earlier, which checks the 60-day cycle
    // and its wrap from 癸亥 to 甲子.
    QTest::newRow("1949-10-01") << QDate(1949, 10, 1) << QStringLiteral("甲子");
    QTest::newRow("2000-01-01") << QDate(2000, 1, 1) << QStringLiteral("戊午");
    QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << QStringLiteral("甲戌");
    QTest::newRow("sixty days after 1949-10-01") << QDate(1949, 11, 30) << QStringLiteral("甲子");
    QTest::newRow("the day before 1949-10-01") << QDate(1949, 9, 30) << QStringLiteral("癸亥");
}

void ChineseDateTest::dayPillar()
{
    QFETCH(QDate, date);
    QFETCH(QString, pillar);
    QCOMPARE(ChineseDate(date).dayPillar(), pillar);
}

void ChineseDateTest::monthPillarChangesOnTheMajorTerm_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("pillar");
    // The pillar changes on the 节 day, not with the lunar month. 立春 on 2024-02-04 starts 丙寅, and
    // Spring Festival on 02-10 changes nothing.
    QTest::newRow("2024 the day before 立春") << QDate(2024, 2, 3) << QStringLiteral("乙丑");
    QTest::newRow("2024 立春 day") << QDate(2024, 2, 4) << QStringLiteral("丙寅");
    QTest::newRow("2024 Spring Festival") << QDate(2024, 2, 10) << QStringLiteral("丙寅");
    QTest::newRow("1984 立春 day") << QDate(1984, 2, 4) << QStringLiteral("丙寅");
    QTest::newRow("1984 the day before 惊蛰") << QDate(1984, 3, 4) << QStringLiteral("丙寅");
    QTest::newRow("1984 惊蛰 day") << QDate(1984, 3, 5) << QStringLiteral("丁卯");
    QTest::newRow("2023 大雪 day") << QDate(2023, 12, 7) << QStringLiteral("甲子");
    // 2024-01-01 still lies in the month opened by 2023's 大雪. 1917's 大雪 uses the printed day
    // 12-07, not the computed 12-08.
    QTest::newRow("2024-01-01 before 小寒") << QDate(2024, 1, 1) << QStringLiteral("甲子");
    QTest::newRow("2024 小寒 day") << QDate(2024, 1, 6) << QStringLiteral("乙丑");
    QTest::newRow("1901-01-01") << QDate(1901, 1, 1) << QStringLiteral("戊子");
    QTest::newRow("1917 大雪 as printed") << QDate(1917, 12, 7) << QStringLiteral("壬子");
}

void ChineseDateTest::monthPillarChangesOnTheMajorTerm()
{
    QFETCH(QDate, date);
    QFETCH(QString, pillar);
    QCOMPARE(ChineseDate(date).monthPillar(), pillar);
}

void ChineseDateTest::yearPillarAndZodiacFollowTheLunarYear_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("pillar");
    QTest::addColumn<QString>("zodiac");
    // Year pillar and zodiac switch at Spring Festival, not 立春. 2024-02-09 is after 立春 yet keeps
    // 癸卯 and 兔.
    QTest::newRow("2024 after 立春, before 春节") << QDate(2024, 2, 9) << QStringLiteral("癸卯") << QStringLiteral("兔");
    QTest::newRow("2024 春节") << QDate(2024, 2, 10) << QStringLiteral("甲辰") << QStringLiteral("龙");
    QTest::newRow("1984 春节") << QDate(1984, 2, 2) << QStringLiteral("甲子") << QStringLiteral("鼠");
    QTest::newRow("1949-10-01") << QDate(1949, 10, 1) << QStringLiteral("己丑") << QStringLiteral("牛");
    QTest::newRow("1901-01-01") << QDate(1901, 1, 1) << QStringLiteral("庚子") << QStringLiteral("鼠");
    QTest::newRow("2050-12-31") << QDate(2050, 12, 31) << QStringLiteral("庚午") << QStringLiteral("马");
}

void ChineseDateTest::yearPillarAndZodiacFollowTheLunarYear()
{
    QFETCH(QDate, date);
    QFETCH(QString, pillar);
    QFETCH(QString, zodiac);
    QCOMPARE(ChineseDate(date).yearPillar(), pillar);
    QCOMPARE(ChineseDate(date).zodiac(), zodiac);
}

void ChineseDateTest::hourPillar_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("hour");
    QTest::addColumn<QString>("pillar");
    // 2000-01-01 is 戊午日: its 子 hour is 壬子; 23:00 is the 子 hour of 己未日, 甲子.
    QTest::newRow("戊 day 00:00") << QDate(2000, 1, 1) << 0 << QStringLiteral("壬子");
    QTest::newRow("戊 day 01:00") << QDate(2000, 1, 1) << 1 << QStringLiteral("癸丑");
    QTest::newRow("戊 day 12:00") << QDate(2000, 1, 1) << 12 << QStringLiteral("戊午");
    QTest::newRow("戊 day 22:00") << QDate(2000, 1, 1) << 22 << QStringLiteral("癸亥");
    // 23:00 belongs to the next day's 子 hour, so the expected pillar comes from 己未, not 戊午.
    QTest::newRow("戊 day 23:00") << QDate(2000, 1, 1) << 23 << QStringLiteral("甲子");
    QTest::newRow("甲 day 00:00") << QDate(1949, 10, 1) << 0 << QStringLiteral("甲子");
    // The same rule on a 甲 day: 23:00 takes the following 乙 day's 子 hour.
    QTest::newRow("甲 day 23:00") << QDate(1949, 10, 1) << 23 << QStringLiteral("丙子");
    QTest::newRow("乙 day 03:00") << QDate(1949, 10, 2) << 3 << QStringLiteral("戊寅");
}

void ChineseDateTest::hourPillar()
{
    QFETCH(QDate, date);
    QFETCH(int, hour);
    QFETCH(QString, pillar);
    QCOMPARE(ChineseDate::hourPillar(date, hour), pillar);
}

void ChineseDateTest::cellText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    // 2024-05-08 is the first of the 4th month, so it shows the month name; the next day shows 初二.
    QTest::newRow("lunar day") << QDate(2024, 5, 9) << QStringLiteral("初二");
    QTest::newRow("twentieth") << QDate(2024, 5, 27) << QStringLiteral("二十");
    QTest::newRow("廿 day") << QDate(2024, 5, 28) << QStringLiteral("廿一");
    QTest::newRow("thirtieth") << QDate(2024, 7, 5) << QStringLiteral("三十");
    QTest::newRow("first of a month") << QDate(2024, 5, 8) << QStringLiteral("四月");
    QTest::newRow("first of a leap month") << QDate(2025, 7, 25) << QStringLiteral("闰六月");
    // The 11th and 12th months are named 冬月 and 腊月, with 闰 in front for a leap month.
    QTest::newRow("first of the 11th") << QDate(2024, 12, 1) << QStringLiteral("冬月");
    QTest::newRow("first of 2033 leap 11th") << QDate(2033, 12, 22) << QStringLiteral("闰冬月");
    QTest::newRow("first of the 12th") << QDate(2024, 12, 31) << QStringLiteral("腊月");
    QTest::newRow("solar term") << QDate(2024, 4, 4) << QStringLiteral("清明");
    QTest::newRow("lunar festival") << QDate(2024, 9, 17) << QStringLiteral("中秋");
    QTest::newRow("dragon boat festival") << QDate(2020, 6, 25) << QStringLiteral("端午");
    // 2020-05-27 is the 5th day of the leap 4th month (which began 2020-05-23) and shows the plain
    // lunar day.
    QTest::newRow("no festival in a leap month") << QDate(2020, 5, 27) << QStringLiteral("初五");
    QTest::newRow("Gregorian festival") << QDate(2024, 10, 1) << QStringLiteral("国庆节");
    // The last day of the 12th month shows 除夕 in place of the lunar day.
    QTest::newRow("new year's eve") << QDate(2024, 2, 9) << QStringLiteral("除夕");
    // On the first of the 1st month, the festival name takes the place of the month name.
    QTest::newRow("festival before month name") << QDate(2024, 2, 10) << QStringLiteral("春节");
}

void ChineseDateTest::cellText()
{
    QFETCH(QDate, date);
    QFETCH(QString, text);
    QCOMPARE(ChineseDate(date).cellText(), text);
}

// Runs the slots without creating a QApplication.
QTEST_APPLESS_MAIN(ChineseDateTest)
#include "tst_chinese_date.moc"
