/*
 * Draws the month of m_date as a 7×7 widget grid and turns clicks back into days. Every setter
 * ends in setDate, which repaints and emits changed. dayAt maps a (column, row) cell to a day from
 * the weekday of the 1st and m_startOfWeek, and both paintEvent and mousePressEvent use it. For
 * each cell, drawCell is emitted after the selection fill but before the grid line and text, and
 * afterDrawCell is emitted last; the painter state is saved and restored around each.
 */
#include "platform/calendar/LunarMonthGrid.h"

#include "platform/core/Clock.h"

#include <QMouseEvent>
#include <QPainter>

namespace lm {
namespace {

const QColor kTitleBackground(0x33, 0x66, 0x99);
const QColor kSelectedBackground(0xcc, 0xdd, 0xff);
const QColor kWeekendText(0xcc, 0x00, 0x00);
const QColor kLunarText(0x55, 0x55, 0x55);
const QColor kTermText(0x00, 0x80, 0x00);
const QColor kGridLine(0xdd, 0xdd, 0xdd);

QDate clampToRange(const QDate &date)
{
    if (date < LunarCalendar::firstSupportedDate())
        return LunarCalendar::firstSupportedDate();
    if (date > LunarCalendar::lastSupportedDate())
        return LunarCalendar::lastSupportedDate();
    return date;
}

// Keeps the day but caps it at the target month's length, so (2023, 2, 31) gives 2023-02-28 and
// never an invalid QDate.
QDate dayInMonth(int year, int month, int day)
{
    return QDate(year, month, qMin(day, QDate(year, month, 1).daysInMonth()));
}

} // namespace

LunarMonthGrid::LunarMonthGrid(QWidget *parent)
    : QWidget(parent), m_date(clampToRange(Clock::today()))
{
    setMinimumSize(kColumns * 30, kRows * 24);
}

void LunarMonthGrid::setDate(const QDate &date)
{
    // The same date returns early too, so changed() fires only on a real change.
    if (!date.isValid() || date < LunarCalendar::firstSupportedDate()
        || date > LunarCalendar::lastSupportedDate() || date == m_date)
        return;
    m_date = date;
    update();
    emit changed();
}

void LunarMonthGrid::setYear(int year)
{
    if (year >= LunarCalendar::kFirstYear && year <= LunarCalendar::kLastYear)
        setDate(dayInMonth(year, month(), day()));
}

void LunarMonthGrid::setMonth(int month)
{
    if (month >= 1 && month <= 12)
        setDate(dayInMonth(year(), month, day()));
}

void LunarMonthGrid::setDay(int day)
{
    if (day >= 1 && day <= m_date.daysInMonth())
        setDate(QDate(year(), month(), day));
}

void LunarMonthGrid::setStartOfWeek(int day)
{
    // The double modulo maps any integer, negatives included, into 0..6: -1 gives 6 (Saturday
    // first) and 8 gives 1 (Monday first).
    m_startOfWeek = ((day % 7) + 7) % 7;
    update();
}

int LunarMonthGrid::firstDayColumn() const
{
    const int weekday = QDate(year(), month(), 1).dayOfWeek() % 7; // Sunday = 0
    // Column of the 1st: a month starting on Wednesday (3) with Monday first (1) gives (3 - 1 + 7)
    // % 7 = 2.
    return (weekday - m_startOfWeek + 7) % 7;
}

int LunarMonthGrid::dayAt(int column, int row) const
{
    if (column < 0 || column >= kColumns || row < 1 || row >= kRows)
        return 0;
    // Row 1 is the first week row. With firstDayColumn 2, cell (0,1) gives -1, which is empty, and
    // cell (0,2) gives 6. Six rows hold the worst case of 6 + 31 = 37 cells.
    const int day = (row - 1) * kColumns + column - firstDayColumn() + 1;
    return day >= 1 && day <= m_date.daysInMonth() ? day : 0;
}

QRect LunarMonthGrid::cellRect(int column, int row) const
{
    // Edges come from multiples of width, so cells tile without gaps and the rounding spreads
    // across columns: width 374 gives edges 0, 53, 106, and so on.
    const int left = column * width() / kColumns;
    const int top = row * height() / kRows;
    const int right = (column + 1) * width() / kColumns;
    const int bottom = (row + 1) * height() / kRows;
    return QRect(left, top, right - left, bottom - top);
}

QString LunarMonthGrid::hourPillar(const QDateTime &time)
{
    return ChineseDate::hourPillar(time.date(), time.time().hour());
}

void LunarMonthGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    for (int column = 0; column < kColumns; ++column)
        paintTitle(painter, column, cellRect(column, 0));
    for (int row = 1; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column)
            paintDay(painter, column, row, cellRect(column, row));
    }
}

void LunarMonthGrid::paintTitle(QPainter &painter, int column, const QRect &rect)
{
    static const QString names = QStringLiteral("日一二三四五六");
    const int weekday = (column + m_startOfWeek) % 7;
    painter.fillRect(rect, kTitleBackground);
    painter.setPen(Qt::white);
    painter.drawText(rect, Qt::AlignCenter, names.at(weekday));
}

void LunarMonthGrid::paintDay(QPainter &painter, int column, int row, const QRect &rect)
{
    const int day = dayAt(column, row);
    const bool selected = day == m_date.day();
    if (selected)
        painter.fillRect(rect, kSelectedBackground);
    // Without save/restore, a receiver's pen, font or transform would carry into the grid line and
    // text drawn next.
    painter.save();
    emit drawCell(&painter, column, row, rect);
    painter.restore();

    painter.setPen(kGridLine);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (day > 0) {
        const QDate date(year(), month(), day);
        const ChineseDate chinese(date);
        const int weekday = date.dayOfWeek() % 7;
        // The split at 11/20 of the height puts the day number at the bottom of the upper part and
        // the lunar text at the top of the lower part. A 36-pixel cell splits at 19.
        const QRect upper(rect.left(), rect.top() + 1, rect.width(), rect.height() * 11 / 20);
        const QRect lower(rect.left(), upper.bottom(), rect.width(), rect.bottom() - upper.bottom());

        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(qMax(10, rect.height() * 2 / 5));
        painter.setFont(font);
        painter.setPen(weekday == 0 || weekday == 6 ? kWeekendText : palette().text().color());
        painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, QString::number(day));

        const bool special = !chinese.festival().isEmpty() || chinese.solarTerm() >= 0;
        font.setBold(false);
        font.setPixelSize(qMax(9, rect.height() / 4));
        painter.setFont(font);
        painter.setPen(special ? kTermText : kLunarText);
        painter.drawText(lower, Qt::AlignHCenter | Qt::AlignTop, chinese.cellText());
    }
    if (selected) {
        painter.setPen(QPen(palette().highlight().color(), 2));
        painter.drawRect(rect.adjusted(1, 1, -1, -1));
    }
    painter.save();
    emit afterDrawCell(&painter, column, row, rect);
    painter.restore();
}

void LunarMonthGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // This inverts cellRect's proportional mapping. qMax(1, …) avoids division by zero before
    // layout. x = 60 on a 374-wide grid gives column 1.
    const int column = pos.x() * kColumns / qMax(1, width());
    const int row = pos.y() * kRows / qMax(1, height());
    const int day = dayAt(column, row);
    if (day > 0)
        setDay(day);
}

} // namespace lm
