/*
 * Tests LunarMonthGrid on a fresh 374 by 252 grid for each test. They cover the start date under a
 * fixed clock, setters that clamp or ignore a day, the changed signal firing only on a real
 * change, and the date range limits. They also cover the day shown in each cell for either week
 * start, clicks on cells, the two draw hooks, and the lunar queries.
 */
#include "platform/calendar/LunarMonthGrid.h"
#include "platform/core/Clock.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <ctime>

using lm::LunarMonthGrid;

class LunarMonthGridTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before every test function, so no test sees another's date or week start;
    // the fixed size gives cellRect and grab the same geometry each time.
    void init();

    void startsOnTheLocalDate();
    void settersKeepOrClampTheDay_data();
    void settersKeepOrClampTheDay();
    void changedOnlyWhenTheDateChanges();
    void datesOutsideTheRangeAreIgnored();

    void dayNumberPerCell_data();
    void dayNumberPerCell();
    void clickOnADayCellChoosesIt();

    void drawHooksSeeEveryDayCellAndCanPaint();
    void lunarQueriesDescribeTheShownDate();

private:
    std::unique_ptr<LunarMonthGrid> m_grid;
};

void LunarMonthGridTest::init()
{
    m_grid = std::make_unique<LunarMonthGrid>();
    m_grid->resize(374, 252);
}

// Late in the evening in London it is already the next morning in China: the grid starts on
// the machine's own date.
void LunarMonthGridTest::startsOnTheLocalDate()
{
    // TZ is saved and restored, with tzset after each change so the C library rereads it;
    // otherwise London time would leak into every later test.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    tzset();
    QDate start;
    {
        // The braces end the FixedClock's life before TZ is restored, so Clock answers with the
        // real time again before the zone changes back.
        lm::FixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(23, 30)));
        start = LunarMonthGrid().date();
    }
    qputenv("TZ", zone);
    tzset();
    QCOMPARE(start, QDate(2024, 1, 15));
}

void LunarMonthGridTest::settersKeepOrClampTheDay_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("setter");
    QTest::addColumn<int>("value");
    QTest::addColumn<QDate>("shown");
    // 2024 is a leap year, so 31 January moved to February clamps to 29; in 2023 it clamps to 28.
    // The month and year setters clamp the day, while the day setter ignores a day the month
    // lacks.
    QTest::newRow("31 January to February") << QDate(2024, 1, 31) << "month" << 2 << QDate(2024, 2, 29);
    QTest::newRow("31 January to February, common year") << QDate(2023, 1, 31) << "month" << 2 << QDate(2023, 2, 28);
    QTest::newRow("month keeps the day") << QDate(2024, 1, 15) << "month" << 6 << QDate(2024, 6, 15);
    QTest::newRow("29 February to a common year") << QDate(2024, 2, 29) << "year" << 2023 << QDate(2023, 2, 28);
    QTest::newRow("year keeps the day") << QDate(2024, 3, 31) << "year" << 1999 << QDate(1999, 3, 31);
    QTest::newRow("day 31 in a 30-day month is ignored") << QDate(2024, 9, 12) << "day" << 31 << QDate(2024, 9, 12);
    QTest::newRow("day 30 in February is ignored") << QDate(2024, 2, 3) << "day" << 30 << QDate(2024, 2, 3);
    QTest::newRow("day within the month") << QDate(2024, 9, 12) << "day" << 30 << QDate(2024, 9, 30);
    QTest::newRow("month 13 is ignored") << QDate(2024, 9, 12) << "month" << 13 << QDate(2024, 9, 12);
}

void LunarMonthGridTest::settersKeepOrClampTheDay()
{
    QFETCH(QDate, start);
    QFETCH(QString, setter);
    QFETCH(int, value);
    QFETCH(QDate, shown);
    m_grid->setDate(start);
    // The spy is made after setDate so that only the setter's own change is counted.
    QSignalSpy changed(m_grid.get(), &LunarMonthGrid::changed);
    if (setter == "year")
        m_grid->setYear(value);
    else if (setter == "month")
        m_grid->setMonth(value);
    else
        m_grid->setDay(value);
    QCOMPARE(m_grid->date(), shown);
    QCOMPARE(m_grid->year(), shown.year());
    QCOMPARE(m_grid->month(), shown.month());
    QCOMPARE(m_grid->day(), shown.day());
    // Exactly one signal is expected when the shown date differs from the start, and none when the
    // value was ignored or changed nothing.
    QCOMPARE(changed.count(), shown == start ? 0 : 1);
}

void LunarMonthGridTest::changedOnlyWhenTheDateChanges()
{
    m_grid->setDate(QDate(2024, 5, 1));
    QSignalSpy changed(m_grid.get(), &LunarMonthGrid::changed);
    // Setting the same date, day and month again must stay silent.
    m_grid->setDate(QDate(2024, 5, 1));
    m_grid->setDay(1);
    m_grid->setMonth(5);
    QCOMPARE(changed.count(), 0);
    m_grid->setDate(QDate(2024, 5, 2));
    QCOMPARE(changed.count(), 1);
}

void LunarMonthGridTest::datesOutsideTheRangeAreIgnored()
{
    // 2050-12-31 is accepted, then 2051-01-01 and year 1900 are both refused and leave it
    // unchanged; 1901-01-01 is accepted.
    m_grid->setDate(QDate(2050, 12, 31));
    m_grid->setDate(QDate(2051, 1, 1));
    m_grid->setYear(1900);
    QCOMPARE(m_grid->date(), QDate(2050, 12, 31));
    m_grid->setDate(QDate(1901, 1, 1));
    QCOMPARE(m_grid->date(), QDate(1901, 1, 1));
}

void LunarMonthGridTest::dayNumberPerCell_data()
{
    QTest::addColumn<int>("startOfWeek");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("day");
    // September 2024 begins on a Sunday and has 30 days.
    QTest::newRow("title row") << 0 << 0 << 0 << 0;
    // Row 0 holds titles, so days start on row 1. With Sunday first, 1 September sits at (0,1),
    // row 2 begins with 8 so column 3 is 11, and row 5 begins with 29 so column 1 is 30.
    QTest::newRow("first day, Sunday first") << 0 << 0 << 1 << 1;
    QTest::newRow("second week") << 0 << 3 << 2 << 11;
    QTest::newRow("last day") << 0 << 1 << 5 << 30;
    QTest::newRow("after the last day") << 0 << 2 << 5 << 0;
    // Row 6 exists but September 2024 needs only up to row 5, so it gives 0.
    QTest::newRow("last row") << 0 << 0 << 6 << 0;
    // With Monday first, Sunday 1 September moves to column 6 and column 0 of row 1 comes before
    // the month.
    QTest::newRow("Monday first: Sunday is last") << 1 << 6 << 1 << 1;
    QTest::newRow("Monday first: before the first") << 1 << 0 << 1 << 0;
}

void LunarMonthGridTest::dayNumberPerCell()
{
    QFETCH(int, startOfWeek);
    QFETCH(int, column);
    QFETCH(int, row);
    QFETCH(int, day);
    m_grid->setDate(QDate(2024, 9, 12));
    m_grid->setStartOfWeek(startOfWeek);
    // dayAt gives 0 for every cell without a day of the shown month.
    QCOMPARE(m_grid->dayAt(column, row), day);
}

void LunarMonthGridTest::clickOnADayCellChoosesIt()
{
    m_grid->setDate(QDate(2024, 9, 12));
    QSignalSpy changed(m_grid.get(), &LunarMonthGrid::changed);
    // Cell (1,5) is 30 September, so one click chooses it and emits once.
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, m_grid->cellRect(1, 5).center());
    QCOMPARE(m_grid->date(), QDate(2024, 9, 30));
    QCOMPARE(changed.count(), 1);
    // (6,5) lies after the last day and (3,0) is a title, so neither click changes the date or
    // emits.
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, m_grid->cellRect(6, 5).center());
    QTest::mouseClick(m_grid.get(), Qt::LeftButton, {}, m_grid->cellRect(3, 0).center());
    QCOMPARE(m_grid->date(), QDate(2024, 9, 30));
    QCOMPARE(changed.count(), 1);
}

void LunarMonthGridTest::drawHooksSeeEveryDayCellAndCanPaint()
{
    m_grid->setDate(QDate(2024, 9, 12));
    QList<QPair<QPoint, QRect>> before;
    int after = 0;
    const QColor marker(192, 220, 192);
    connect(m_grid.get(), &LunarMonthGrid::drawCell, this,
            [&](QPainter *painter, int column, int row, const QRect &rect) {
                before.append({QPoint(column, row), rect});
                if (m_grid->dayAt(column, row) == 29)
                    painter->fillRect(rect, marker);
            });
    connect(m_grid.get(), &LunarMonthGrid::afterDrawCell, this,
            [&](QPainter *painter, int column, int row, const QRect &rect) {
                ++after;
                if (m_grid->dayAt(column, row) == 29)
                    painter->fillRect(rect.adjusted(0, rect.height() - 4, 0, 0), Qt::red);
            });
    // grab paints the widget, calling drawCell before and afterDrawCell after each cell.
    const QImage image = m_grid->grab().toImage();

    // Both hooks must see six full rows of kColumns cells, each with the same rect cellRect
    // reports.
    QCOMPARE(before.size(), 6 * LunarMonthGrid::kColumns);
    QCOMPARE(after, before.size());
    for (const auto &[cell, rect] : before)
        QCOMPARE(rect, m_grid->cellRect(cell.x(), cell.y()));
    const QRect cell29 = m_grid->cellRect(0, 5); // 29 September 2024 is a Sunday
    QCOMPARE(m_grid->dayAt(0, 5), 29);
    // The corner keeps drawCell's fill and the bottom strip shows afterDrawCell's red, so both
    // hooks' painting reaches the image.
    QCOMPARE(image.pixelColor(cell29.left() + 3, cell29.top() + 3), marker);
    QCOMPARE(image.pixelColor(cell29.center().x(), cell29.bottom() - 1), QColor(Qt::red));
}

void LunarMonthGridTest::lunarQueriesDescribeTheShownDate()
{
    m_grid->setDate(QDate(2023, 3, 22));
    QCOMPARE(m_grid->lunarYear(), 2023);
    // 22 March 2023 begins the leap second month of lunar 2023, which the grid reports as month
    // -2.
    QCOMPARE(m_grid->lunarMonth(), -2);
    QCOMPARE(m_grid->lunarDay(), 1);
    QCOMPARE(m_grid->yearPillar(), QStringLiteral("癸卯"));
    QCOMPARE(m_grid->monthPillar(), QStringLiteral("乙卯"));
    // The day pillar is checked against ChineseDate rather than a literal.
    QCOMPARE(m_grid->dayPillar(), lm::ChineseDate(QDate(2023, 3, 22)).dayPillar());
    QCOMPARE(m_grid->zodiac(), QStringLiteral("兔"));
    // hourPillar is static and takes a whole date-time rather than just a time.
    QCOMPARE(LunarMonthGrid::hourPillar(QDateTime(QDate(2000, 1, 1), QTime(23, 30))),
             QStringLiteral("甲子"));
}

// QTEST_MAIN builds the application and runs each slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(LunarMonthGridTest)
#include "tst_lunar_month_grid.moc"
