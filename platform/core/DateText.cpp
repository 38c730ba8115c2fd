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

// Every date a dataset stores, sends or takes back, and every one the server checks, is in the
// fixed forms "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss": those are read and written here digit by
// digit, the general pattern and Qt's formatter being ten times slower. Other text takes the
// general way, with the same results.

// The ASCII digits text[from, from + count) as a number; false when one is no such digit.
bool readDigits(QStringView text, qsizetype from, qsizetype count, int &value)
{
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

// True when text starts with "yyyy-mm-dd", with the date it names (invalid for a day that
// does not exist).
bool readFixedDate(QStringView text, QDate &date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-' || !readDigits(text, 0, 4, year)
        || !readDigits(text, 5, 2, month) || !readDigits(text, 8, 2, day))
        return false;
    date = QDate(year, month, day);
    return true;
}

// True when text is " hh:mm:ss" (or with "T" for the blank) from position 10 on.
bool readFixedTime(QStringView text, QTime &time)
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() != 19 || (text[10] != u' ' && text[10] != u'T') || text[13] != u':' || text[16] != u':'
        || !readDigits(text, 11, 2, hour) || !readDigits(text, 14, 2, minute) || !readDigits(text, 17, 2, second))
        return false;
    time = QTime(hour, minute, second);
    return true;
}

void writeDigits(char16_t *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
}

// "yyyy-MM-dd" of a valid date in the years 1000 to 9999 into out[0, 10); false for others.
bool writeFixedDate(const QDate &date, char16_t *out)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1000 || year > 9999)
        return false;
    writeDigits(out, year, 4);
    out[4] = u'-';
    writeDigits(out + 5, month, 2);
    out[7] = u'-';
    writeDigits(out + 8, day, 2);
    return true;
}

} // namespace

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    char16_t text[10];
    if (!writeFixedDate(date, text))
        return date.toString(kDateFormat);
    return QString(reinterpret_cast<const QChar *>(text), 10);
}

QString formatDateTime(const QDateTime &moment)
{
    if (!moment.isValid())
        return QString();
    char16_t text[19];
    if (!writeFixedDate(moment.date(), text))
        return moment.toString(kDateTimeFormat);
    const QTime time = moment.time();
    text[10] = u' ';
    writeDigits(text + 11, time.hour(), 2);
    text[13] = u':';
    writeDigits(text + 14, time.minute(), 2);
    text[16] = u':';
    writeDigits(text + 17, time.second(), 2);
    return QString(reinterpret_cast<const QChar *>(text), 19);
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
    QDate date;
    if (text.size() == 10 && readFixedDate(text, date))
        return date;
    const QRegularExpressionMatch m = dateTimePattern().match(text);
    if (!m.hasMatch() || m.capturedLength(4) > 0)
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

QDateTime parseDateTime(const QString &text)
{
    QDate fixedDate;
    QTime fixedTime(0, 0);
    if ((text.size() == 10 || readFixedTime(text, fixedTime)) && readFixedDate(text, fixedDate))
        return fixedDate.isValid() && fixedTime.isValid() ? QDateTime(fixedDate, fixedTime) : QDateTime();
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
