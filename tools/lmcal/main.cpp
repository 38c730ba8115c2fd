// lmcal: a terminal calendar with Chinese lunar dates.
//
//   lmcal [YEAR [MONTH]]     a month (this month, every month of YEAR, or MONTH of YEAR)
//   lmcal --table FROM TO    one tab-separated line per day, FROM and TO as yyyy-mm-dd

#include "CalendarText.h"

#include "platform/calendar/ChineseDate.h"
#include "platform/core/Clock.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

// Exit status for every refused command line; the tests expect 2.
constexpr int kUsageError = 2;

// Writes only to stderr and returns kUsageError, so callers can return its result directly. The
// year range shown comes from the calendar's own limits.
int usage(const QString &problem = QString())
{
    QTextStream err(stderr);
    if (!problem.isEmpty())
        err << "lmcal: " << problem << '\n';
    err << "usage: lmcal [YEAR [MONTH]]\n"
           "       lmcal --table FROM TO   (dates as yyyy-mm-dd)\n"
        << "Years " << lm::LunarCalendar::kFirstYear << " to " << lm::LunarCalendar::kLastYear
        << ".\n";
    return kUsageError;
}

bool parseNumber(const QString &text, int minimum, int maximum, int *value)
{
    // The value is written even when parsing fails or is out of range, so callers use it only
    // after a true result.
    bool ok = false;
    *value = text.toInt(&ok);
    return ok && *value >= minimum && *value <= maximum;
}

bool parseDate(const QString &text, QDate *date)
{
    *date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date->isValid() && *date >= lm::LunarCalendar::firstSupportedDate()
           && *date <= lm::LunarCalendar::lastSupportedDate();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);

    // --table is recognised only as the first argument, and then exactly two more arguments must
    // follow.
    if (!args.isEmpty() && args.first() == QLatin1String("--table")) {
        QDate from, to;
        if (args.size() != 3)
            return usage(QStringLiteral("--table needs FROM and TO"));
        if (!parseDate(args[1], &from) || !parseDate(args[2], &to))
            return usage(QStringLiteral("dates must be valid yyyy-mm-dd within the supported years"));
        if (from > to)
            return usage(QStringLiteral("FROM is after TO"));
        // Inclusive at both ends, so FROM equal to TO prints one line.
        for (QDate d = from; d <= to; d = d.addDays(1))
            out << lmcal::tableLine(d) << '\n';
        return 0;
    }
    // Any other first argument starting with '-' is refused, which also refuses negative numbers.
    if (args.size() > 2 || (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))))
        return usage();

    int year = 0;
    int month = 0;
    // Without arguments the month comes from lm::Clock::today; the tests expect it to follow the
    // TZ setting.
    if (args.isEmpty()) {
        const QDate today = lm::Clock::today();
        year = today.year();
        month = today.month();
    } else if (!parseNumber(args[0], lm::LunarCalendar::kFirstYear, lm::LunarCalendar::kLastYear, &year)) {
        return usage(QStringLiteral("no such year: %1").arg(args[0]));
    } else if (args.size() == 2 && !parseNumber(args[1], 1, 12, &month)) {
        return usage(QStringLiteral("no such month: %1").arg(args[1]));
    }

    // month stays 0 when only a year is given, which selects all twelve months with a blank line
    // between them.
    if (month > 0) {
        out << lmcal::monthText(year, month);
    } else {
        for (int m = 1; m <= 12; ++m)
            out << (m > 1 ? "\n" : "") << lmcal::monthText(year, m);
    }
    return 0;
}
