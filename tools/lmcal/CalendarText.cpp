/*
 * Lays out a month calendar and per-day table lines as plain terminal text. monthText centres a
 * title over a seven-column grid and writes each week as two lines: day numbers, then the cell
 * text of lm::ChineseDate for each day. Cells are padded by display width, not by character count,
 * so two-column Chinese text lines up with digits.
 */
#include "CalendarText.h"

#include "platform/calendar/ChineseDate.h"

#include <QStringList>

namespace lmcal {
namespace {

// A week line is therefore 7 × (6 + 1) − 1 = 48 columns wide, the width monthText centres its
// title in.
constexpr int kCellWidth = 6; // display columns; cells are one blank apart

// Terminal columns taken by `text`: Chinese characters are two columns wide.
int displayWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x2e80 ? 2 : 1;
    return width;
}

QString centred(const QString &text, int width)
{
    const int gap = qMax(0, width - displayWidth(text));
    // On an odd gap the extra blank goes to the right: "7" in six columns gets two blanks before
    // and three after. Text wider than the cell gets no padding.
    return QString(gap / 2, QLatin1Char(' ')) + text + QString(gap - gap / 2, QLatin1Char(' '));
}

QString joinCells(const QStringList &cells)
{
    QString line;
    for (const QString &cell : cells)
        line += centred(cell, kCellWidth) + QLatin1Char(' ');
    // Trailing blanks are removed, so a short last week ends right after its last day.
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

} // namespace

QString monthText(int year, int month)
{
    const QDate first(year, month, 1);
    const int lineWidth = 7 * (kCellWidth + 1) - 1;
    const QString title = QStringLiteral("%1年%2月").arg(year).arg(month);
    QString text = QString((lineWidth - displayWidth(title)) / 2, QLatin1Char(' ')) + title
                   + QLatin1Char('\n');
    text += joinCells({QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"),
                       QStringLiteral("三"), QStringLiteral("四"), QStringLiteral("五"),
                       QStringLiteral("六")}) + QLatin1Char('\n');

    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so % 7 gives the number of empty cells
    // before the first day, zero for a month starting on Sunday. The lunar row gets the same
    // number of empty cells.
    QStringList days(first.dayOfWeek() % 7);
    QStringList lunar(days.size());
    for (QDate d = first; d.month() == month; d = d.addDays(1)) {
        days << QString::number(d.day());
        lunar << lm::ChineseDate(d).cellText();
        // A week is written out when it has seven cells or the month ends, so day and lunar lines
        // always come in pairs.
        if (days.size() == 7 || d.day() == d.daysInMonth()) {
            text += joinCells(days) + QLatin1Char('\n') + joinCells(lunar) + QLatin1Char('\n');
            days.clear();
            lunar.clear();
        }
    }
    return text;
}

QString tableLine(const QDate &date)
{
    const lm::ChineseDate c(date);
    return QStringList{date.toString(Qt::ISODate), QString::number(c.lunarYear()),
                       QString::number(c.lunarMonth()), QString::number(c.lunarDay()),
                       c.yearPillar(), c.monthPillar(), c.dayPillar(), c.zodiac(),
                       c.solarTermName()}
        .join(QLatin1Char('\t'));
}

} // namespace lmcal
