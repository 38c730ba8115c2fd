/*
 * Derives the lunar date, stem-branch names, zodiac, solar term, festival and cell text of one
 * civil day. The constructor looks up the lunar month once, and the lunar day, year pillar, zodiac
 * and festival read that month. The month pillar comes from SolarTerms, and the day and hour
 * pillars count days from a fixed 甲子 day, with each index reduced to 0..59 by cycle().
 */
#include "platform/calendar/ChineseDate.h"

#include "platform/calendar/SolarTerms.h"

namespace lm {
namespace {

const QString kStems = QStringLiteral("甲乙丙丁戊己庚辛壬癸");
const QString kBranches = QStringLiteral("子丑寅卯辰巳午未申酉戌亥");
const QString kAnimals = QStringLiteral("鼠牛虎兔龙蛇马羊猴鸡狗猪");

constexpr int kJiaziYear = 1984;        // 甲子年
constexpr qint64 kJiaziDay = 2433191;   // Julian day number of 1949-10-01, 甲子日
// The month that opens with 小寒 1900 is 丁丑 (13 in the cycle); every 节 adds one.
constexpr int kMonthCycleAtXiaohan1900 = 13;

// In C++, % keeps the sign of the dividend, so dates before a reference give a negative remainder;
// adding 60 maps, for example, -1 to 59.
int cycle(qint64 n)
{
    const int r = static_cast<int>(n % 60);
    return r < 0 ? r + 60 : r;
}

struct Festival
{
    int month;
    int day;
    const char16_t *name;
};

// Lunar festivals are kept only in ordinary (not leap) months.
constexpr Festival kLunarFestivals[] = {
    {1, 1, u"春节"}, {1, 15, u"元宵"}, {5, 5, u"端午"}, {7, 7, u"七夕"},
    {7, 15, u"中元"}, {8, 15, u"中秋"}, {9, 9, u"重阳"}, {12, 8, u"腊八"},
};
constexpr Festival kGregorianFestivals[] = {
    {1, 1, u"元旦"}, {3, 8, u"妇女节"}, {3, 12, u"植树节"}, {5, 1, u"劳动节"},
    {5, 4, u"青年节"}, {6, 1, u"儿童节"}, {7, 1, u"建党节"}, {8, 1, u"建军节"},
    {9, 10, u"教师节"}, {10, 1, u"国庆节"}, {12, 25, u"圣诞节"},
};

} // namespace

ChineseDate::ChineseDate(const QDate &date)
    : m_date(date), m_month(LunarCalendar::monthOf(date))
{
}

int ChineseDate::lunarDay() const
{
    // The month's first day is day 1, so a date 28 days after firstDay gives 29.
    return static_cast<int>(m_month.firstDay.daysTo(m_date)) + 1;
}

int ChineseDate::yearCycleIndex() const
{
    return cycle(m_month.year - kJiaziYear);
}

int ChineseDate::monthCycleIndex() const
{
    const int term = SolarTerms::lastMajorTermAtOrBefore(m_date);
    const int year = term / SolarTerms::kCount;
    // Dividing term by kCount gives the year, and halving the term's position within that year
    // counts one month per pair of terms, so each year adds twelve to the cycle.
    const int monthsSinceXiaohan1900 = (year - 1900) * 12 + (term % SolarTerms::kCount) / 2;
    return cycle(kMonthCycleAtXiaohan1900 + monthsSinceXiaohan1900);
}

int ChineseDate::dayCycleIndex() const
{
    return cycle(m_date.toJulianDay() - kJiaziDay);
}

QString ChineseDate::cycleName(int index)
{
    // Index n takes stem n mod 10 and branch n mod 12: for example, 13 gives 丁 and 丑.
    return QString(kStems.at(index % 10)) + kBranches.at(index % 12);
}

QString ChineseDate::yearPillar() const
{
    return cycleName(yearCycleIndex());
}

QString ChineseDate::monthPillar() const
{
    return cycleName(monthCycleIndex());
}

QString ChineseDate::dayPillar() const
{
    return cycleName(dayCycleIndex());
}

QString ChineseDate::zodiac() const
{
    return kAnimals.at(yearCycleIndex() % 12);
}

QString ChineseDate::hourPillar(const QDate &date, int hour)
{
    // 子 hour runs 23:00-00:59, so 23:00 takes the stem of the following day.
    const QDate day = hour == 23 ? date.addDays(1) : date;
    // Hour 0 gives branch 0 (子), hours 1-2 give 1 (丑), and hour 23 gives 24 % 12 = 0, 子 again.
    const int branch = ((hour + 1) / 2) % 12;
    // Five-rat rule (五鼠遁): the 子 hour of a 甲 or 己 day is 甲子, and twelve hours later
    // the cycle has moved on by twelve.
    return cycleName(cycle((day.toJulianDay() - kJiaziDay) * 12 + branch));
}

int ChineseDate::solarTerm() const
{
    return SolarTerms::termOn(m_date);
}

QString ChineseDate::solarTermName() const
{
    const int term = solarTerm();
    return term < 0 ? QString() : SolarTerms::name(term);
}

QString ChineseDate::festival() const
{
    // 除夕 is the last day of an ordinary twelfth month, whether it has 29 or 30 days; a leap month
    // skips it and the lunar festivals, so only Gregorian festivals are checked.
    if (!m_month.leap) {
        const int day = lunarDay();
        if (m_month.number == 12 && day == m_month.length)
            return QStringLiteral("除夕");
        for (const Festival &f : kLunarFestivals) {
            if (f.month == m_month.number && f.day == day)
                return QString::fromUtf16(f.name);
        }
    }
    for (const Festival &f : kGregorianFestivals) {
        if (f.month == m_date.month() && f.day == m_date.day())
            return QString::fromUtf16(f.name);
    }
    return QString();
}

QString ChineseDate::lunarMonthName() const
{
    static const QStringList names = {
        QStringLiteral("正"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"), QStringLiteral("八"),
        QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("冬"), QStringLiteral("腊"),
    };
    // number runs 1..12, so names.at(number - 1) picks the name, and a leap month gets 闰 in front,
    // as in 闰四月.
    return (m_month.leap ? QStringLiteral("闰") : QString()) + names.at(m_month.number - 1)
           + QStringLiteral("月");
}

QString ChineseDate::lunarDayName() const
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    const int day = lunarDay();
    // Day 10 is 初十 and day 20 is 二十; days 11-19 read 十一 onwards, days 21-29 read 廿一 onwards, and
    // any day from 30 reads 三十.
    if (day <= 10)
        return QStringLiteral("初") + digits.at(day - 1);
    if (day < 20)
        return QStringLiteral("十") + digits.at(day - 11);
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + digits.at(day - 21);
    return QStringLiteral("三十");
}

QString ChineseDate::cellText() const
{
    QString text = festival();
    if (text.isEmpty())
        text = solarTermName();
    if (text.isEmpty())
        text = lunarDay() == 1 ? lunarMonthName() : lunarDayName();
    return text;
}

} // namespace lm
