/*
 * Builds a fixed-size perpetual-calendar dialog: a LunarMonthGrid on the left, and on the right
 * spin boxes for the Gregorian year, month, day and hour beside labels for the matching lunar
 * pillars, two date lines and a today button. The grid holds the date. Year and month spins write
 * straight into it, and the day spin goes through a check. The grid's changed signal calls
 * CalendarChange, which pushes the grid's values back into the fields and calls refreshLabels;
 * refreshLabels derives all label text from the grid's date and an hour. The grid's drawing
 * signals tint cells showing day 29 while month 9 is displayed and write red text in their lower
 * half.
 */
#include "client/tools/CalendarExFrm.h"

#include "platform/calendar/LunarMonthGrid.h"
#include "platform/core/Clock.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

using lm::ChineseDate;
using lm::LunarMonthGrid;

namespace {

// The same tint is used for the whole cell before the grid draws it and for the lower half after.
const QColor kBirthdayBackground(192, 220, 192);

// Creates a named spin box, parented to the panel, with the given range and fixed width.
QSpinBox *spinField(const QString &name, int minimum, int maximum, int width, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setFixedWidth(width);
    return spin;
}

QLabel *label(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // An empty name leaves the object name unset; the unit labels are built this way.
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

} // namespace

TCalendarExFrm::TCalendarExFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CalendarExFrm"));
    setWindowTitle(QStringLiteral("万年历"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFont(QFont(QStringLiteral("宋体")));

    m_calendar = new LunarMonthGrid(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setStartOfWeek(0);
    m_calendar->setFixedSize(374, 252);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(4);
    fields->setVerticalSpacing(10);
    // The year range is bounded by LunarCalendar's first and last years, so the spin only offers
    // years inside that range.
    m_seYear = spinField(QStringLiteral("seYear"), lm::LunarCalendar::kFirstYear,
                         lm::LunarCalendar::kLastYear, 60, panel);
    m_seMonth = spinField(QStringLiteral("seMonth"), 1, 12, 44, panel);
    m_seDay = spinField(QStringLiteral("seDay"), 1, 31, 44, panel);
    m_seHour = spinField(QStringLiteral("seHour"), 0, 23, 44, panel);
    m_lLunarYear = label(QStringLiteral("lLunarYear"), QString(), panel);
    m_lLunarMonth = label(QStringLiteral("lLunarMonth"), QString(), panel);
    m_lLunarDay = label(QStringLiteral("lLunarDay"), QString(), panel);
    m_lLunarHour = label(QStringLiteral("lLunarHour"), QString(), panel);
    const QList<std::tuple<QSpinBox *, QString, QLabel *>> rows = {
        {m_seYear, QStringLiteral("年"), m_lLunarYear},
        {m_seMonth, QStringLiteral("月"), m_lLunarMonth},
        {m_seDay, QStringLiteral("日"), m_lLunarDay},
        {m_seHour, QStringLiteral("时"), m_lLunarHour},
    };
    // Each row places its spin and unit label in column 0 and its pillar label in column 1. Column
    // 1 takes the stretch, and column 0 keeps at least 84 pixels.
    for (int row = 0; row < rows.size(); ++row) {
        const auto &[spin, unit, pillar] = rows[row];
        auto *field = new QHBoxLayout;
        field->setSpacing(4);
        field->addWidget(spin);
        field->addWidget(label(QString(), unit, panel));
        field->addStretch(1);
        fields->addLayout(field, row, 0);
        fields->addWidget(pillar, row, 1);
    }
    fields->setColumnMinimumWidth(0, 84);
    fields->setColumnStretch(1, 1);

    m_lGregorianCalendar = label(QStringLiteral("lGregorianCalendar"), QString(), panel);
    m_lLunarCalendar = label(QStringLiteral("lLunarCalendar"), QString(), panel);
    m_btnCurrentDateTime = new QPushButton(QStringLiteral("今天日历"), panel);
    m_btnCurrentDateTime->setObjectName(QStringLiteral("btnCurrentDateTime"));
    m_btnCurrentDateTime->setAutoDefault(false);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 4, 0, 0);
    panelLayout->addLayout(fields);
    panelLayout->addSpacing(14);
    panelLayout->addWidget(m_lGregorianCalendar);
    panelLayout->addWidget(m_lLunarCalendar);
    panelLayout->addStretch(1);
    panelLayout->addWidget(m_btnCurrentDateTime, 0, Qt::AlignHCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(12);
    layout->addWidget(m_calendar);
    layout->addWidget(panel, 1);
    setFixedSize(599, 272);

    // Opening: the grid starts at today; the hour field takes the current hour, both in the
    // machine's local time.
    const QDateTime now = lm::Clock::now().toLocalTime();
    // The grid is set first and the spins copy its values back. The signal connections are made
    // only further down, so these setValue calls trigger no handler.
    m_calendar->setDate(now.date());
    m_seYear->setValue(m_calendar->year());
    m_seMonth->setValue(m_calendar->month());
    m_seDay->setValue(m_calendar->day());
    m_seHour->setValue(now.time().hour());
    // The labels use the real current time here; afterwards only the hour from the spin is passed,
    // with the minute set to 0.
    refreshLabels(QDateTime(m_calendar->date(), now.time()));

    connect(m_calendar, &LunarMonthGrid::changed, this, &TCalendarExFrm::CalendarChange);
    connect(m_calendar, &LunarMonthGrid::drawCell, this, &TCalendarExFrm::CalendarDrawCell);
    connect(m_calendar, &LunarMonthGrid::afterDrawCell, this, &TCalendarExFrm::CalendarAfterDrawCell);
    // Year and month go straight to the grid, whose changed signal then brings the other fields
    // and the labels up to date through CalendarChange.
    connect(m_seYear, &QSpinBox::valueChanged, m_calendar, &LunarMonthGrid::setYear);
    connect(m_seMonth, &QSpinBox::valueChanged, m_calendar, &LunarMonthGrid::setMonth);
    // A day the month does not have leaves the grid where it is, and the field shows the
    // grid's day again. The field takes a typed day when it is finished (Enter, leaving it).
    m_seDay->setKeyboardTracking(false);
    connect(m_seDay, &QSpinBox::valueChanged, this, [this](int day) {
        // Example: the grid is on 15 April and 31 is typed. The grid stays on 15, so the field is
        // set back to 15; that re-emits 15, setDay(15) matches, and the chain stops.
        m_calendar->setDay(day);
        if (m_calendar->day() != day)
            m_seDay->setValue(m_calendar->day());
    });
    connect(m_seHour, &QSpinBox::valueChanged, this, [this](int hour) {
        // A new hour only recomputes the labels; the grid's date is left as it is.
        refreshLabels(QDateTime(m_calendar->date(), QTime(hour, 0)));
    });
    connect(m_btnCurrentDateTime, &QPushButton::clicked, this, &TCalendarExFrm::btnCurrentDateTimeClick);

    // The dialog is centred on the primary screen's available area, and centring is skipped when
    // there is no screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TCalendarExFrm::CalendarChange()
{
    // Each field sets back the value the grid already has, so no change loops back here.
    m_seYear->setValue(m_calendar->year());
    m_seMonth->setValue(m_calendar->month());
    m_seDay->setValue(m_calendar->day());
    // The labels are recomputed with the hour from the spin, minute 0.
    refreshLabels(QDateTime(m_calendar->date(), QTime(m_seHour->value(), 0)));
}

void TCalendarExFrm::refreshLabels(const QDateTime &time)
{
    // Every date label comes from the grid's date. The time argument only feeds the hour pillar.
    const ChineseDate date(m_calendar->date());
    m_lGregorianCalendar->setText(QStringLiteral("公历：%1 年 %2 月 %3 日")
                                      .arg(m_calendar->year()).arg(m_calendar->month())
                                      .arg(m_calendar->day()));
    m_lLunarCalendar->setText(QStringLiteral("农历：%1 年 %2 月 %3 日")
                                  .arg(date.lunarYear()).arg(date.lunarMonth())
                                  .arg(date.lunarDay()));
    m_lLunarYear->setText(QStringLiteral("%1年 （%2年）").arg(date.yearPillar(), date.zodiac()));
    m_lLunarMonth->setText(date.monthPillar() + QStringLiteral("月"));
    m_lLunarDay->setText(date.dayPillar() + QStringLiteral("日"));
    m_lLunarHour->setText(LunarMonthGrid::hourPillar(time) + QStringLiteral("时"));
}

void TCalendarExFrm::btnCurrentDateTimeClick()
{
    const QDateTime now = lm::Clock::now().toLocalTime();
    // Setting the hour first refreshes the labels through the hour handler.
    m_seHour->setValue(now.time().hour());
    // This is checked before setDate. When the grid is already on today, CalendarChange is called
    // here so the fields and labels are reset to the grid's values; otherwise the grid's changed
    // signal does that.
    const bool alreadyToday = m_calendar->date() == now.date();
    m_calendar->setDate(now.date());
    m_calendar->update();
    if (alreadyToday)
        CalendarChange();
}

bool TCalendarExFrm::isBirthdayCell(int column, int row) const
{
    // dayAt gives the day number shown in a cell. Only the displayed month is compared, so any
    // cell showing 29 counts while month 9 is on screen.
    return m_calendar->month() == 9 && m_calendar->dayAt(column, row) == 29;
}

void TCalendarExFrm::CalendarDrawCell(QPainter *painter, int column, int row, const QRect &rect)
{
    if (isBirthdayCell(column, row))
        painter->fillRect(rect, kBirthdayBackground);
}

void TCalendarExFrm::CalendarAfterDrawCell(QPainter *painter, int column, int row, const QRect &rect)
{
    if (!isBirthdayCell(column, row))
        return;
    // The lower area starts 2 pixels below the middle of the cell. For a cell with top 0 and
    // height 36, top is 20 and the height is 35 - 20 + 1 = 16, since QRect::bottom() is top +
    // height - 1.
    const int top = rect.top() + rect.height() / 2 + 2;
    const QRect lower(rect.left(), top, rect.width(), rect.bottom() - top + 1);
    painter->fillRect(lower, kBirthdayBackground);
    painter->setPen(Qt::red);
    painter->drawText(lower, Qt::AlignCenter, QStringLiteral("生日"));
}

void execLunarCalendar(QWidget *parent)
{
    // exec() blocks until the dialog closes; the dialog lives on the stack and is destroyed on
    // return.
    TCalendarExFrm dialog(parent);
    dialog.exec();
}
