#include "DateText.h"

#include "Errors.h"

#include <QRegularExpression>

namespace lm {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

const QRegularExpression &dateTimePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    return pattern;
}

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

QString formatDate(const QDate &date)
{
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

QString formatDateTime(const QDateTime &moment)
{
    return moment.isValid() ? moment.toString(kDateTimeFormat) : QString();
}

QString canonicalDateTimeText(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    const QTime time = moment.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0)
        return formatDate(moment.date());
    return formatDateTime(moment);
}

QDate parseDate(const QString &text)
{
    const QRegularExpressionMatch m = dateTimePattern().match(text);
    if (!m.hasMatch() || m.capturedLength(4) > 0)
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDateTime parseDateTime(const QString &text)
{
    const QRegularExpressionMatch m = dateTimePattern().match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0);
    if (m.capturedLength(4) > 0)
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        throw DataError(QStringLiteral("月份 %1 无效").arg(month));
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

QDate FirstDayOfMonth(const QDate &date)
{
    return date.isValid() ? QDate(date.year(), date.month(), 1) : QDate();
}

QDate LastDayOfMonth(const QDate &date)
{
    return date.isValid() ? QDate(date.year(), date.month(), date.daysInMonth()) : QDate();
}

} // namespace lm
