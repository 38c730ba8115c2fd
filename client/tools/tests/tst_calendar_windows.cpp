/*
 * Qt Test cases for the two 万年历 windows. They find widgets by object name through the spin and
 * text helpers and drive the lunar dialog through its spin boxes, grid clicks and today button.
 * They check label texts, the pixel colours of drawn cells, and the sharing and ownership rules of
 * the month calendar window. Tests that need a known current time hold a lm::FixedClock for their
 * scope, and LM_SCREENSHOT_DIR optionally saves window images.
 */
#include "client/tools/CalendarExFrm.h"
#include "client/tools/FrmWnl.h"

#include "platform/calendar/ChineseDate.h"
#include "platform/calendar/LunarMonthGrid.h"
#include "platform/core/Clock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <ctime>
#include <QTimer>

using lm::ChineseDate;
using lm::LunarMonthGrid;

namespace {

// With LM_SCREENSHOT_DIR set, windows are saved there as PNG for a look at their layout.
void saveScreenshot(QWidget *window, const QString &name)
{
    // When the variable is unset or empty, the grab is skipped entirely, so normal runs write no
    // files.
    const QString dir = qEnvironmentVariable("LM_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString text(const QWidget *window, const char *name)
{
    const auto *label = window->findChild<QLabel *>(QLatin1String(name));
    // A missing label yields a marker text instead of null, so a QCOMPARE fails with a readable
    // message rather than crashing.
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

QSpinBox *spin(const QWidget *window, const char *name)
{
    return window->findChild<QSpinBox *>(QLatin1String(name));
}

// Counts only pixels exactly equal to colour; QRect's bottom() and right() are inclusive, hence
// the <= bounds.
int pixelsOfColour(const QImage &image, const QRect &rect, const QColor &colour)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    }
    return count;
}

// Antialiased text is seldom pure red: count the pixels where red clearly dominates.
int reddishPixels(const QImage &image, const QRect &rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts only when red exceeds 150 while green and blue both stay below 120:
            // (200, 80, 80) counts, while the grey (200, 200, 200) does not.
            count += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    }
    return count;
}

} // namespace

class CalendarWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void lunarDialogLayout();
    void lunarDialogOpensOnTodayAndTheCurrentHour();
    void labelsForADateInALeapMonth();
    void gridChoiceFillsTheFields();
    void day31InA30DayMonthIsIgnored();
    void typedDayTheMonthLacksSnapsBack();
    void currentHourIsLocal();
    void januaryThirtyFirstToFebruaryTakesItsLastDay();
    void hourFieldRefreshesTheHourPillar();
    void todayButtonResetsDateAndHour();
    void september29IsMarkedInEveryYear_data();
    void september29IsMarkedInEveryYear();
    void lunarDialogIsModal();

    void monthCalendarLayout();
    void monthCalendarIsSharedAndResetToToday();
    void monthCalendarGoesWithItsOwner();
};

void CalendarWindowsTest::lunarDialogLayout()
{
    TCalendarExFrm dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("万年历"));
    QCOMPARE(dialog.size(), QSize(599, 272));
    // Equal minimum and maximum sizes show that the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    auto *grid = dialog.findChild<LunarMonthGrid *>(QStringLiteral("Calendar"));
    QVERIFY(grid);
    QCOMPARE(grid->size(), QSize(374, 252));
    QCOMPARE(grid->startOfWeek(), 0);
    QCOMPARE(spin(&dialog, "seYear")->minimum(), 1901);
    QCOMPARE(spin(&dialog, "seYear")->maximum(), 2050);
    QCOMPARE(spin(&dialog, "seMonth")->maximum(), 12);
    QCOMPARE(spin(&dialog, "seDay")->maximum(), 31);
    QCOMPARE(spin(&dialog, "seHour")->minimum(), 0);
    QCOMPARE(spin(&dialog, "seHour")->maximum(), 23);
    auto *today = dialog.findChild<QPushButton *>(QStringLiteral("btnCurrentDateTime"));
    QVERIFY(today);
    QCOMPARE(today->text(), QStringLiteral("今天日历"));
    dialog.show();
    // Label geometry is settled only after the window has been shown and exposed, so the
    // containment and overlap checks come after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const char *name : {"lLunarYear", "lLunarMonth", "lLunarDay", "lLunarHour",
                             "lGregorianCalendar", "lLunarCalendar"}) {
        auto *label = dialog.findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(label, name);
        // Each label's bottom-right corner must lie inside the dialog, and its rectangle must not
        // overlap the grid.
        QVERIFY2(dialog.rect().contains(label->mapTo(&dialog, label->rect().bottomRight())), name);
        const QRect inDialog(label->mapTo(&dialog, QPoint()), label->size());
        QVERIFY2(!inDialog.intersects(grid->geometry()), name);
    }
    // The date is set just before the grab, so the saved image always shows the same month.
    grid->setDate(QDate(2025, 9, 1));
    saveScreenshot(&dialog, QStringLiteral("CalendarExFrm"));
}

void CalendarWindowsTest::lunarDialogOpensOnTodayAndTheCurrentHour()
{
    // The clock is fixed on 22 December 2033, the first day of a leap eleventh month, which the
    // lunar label shows as -11.
    lm::FixedClock clock(QDateTime(QDate(2033, 12, 22), QTime(23, 30)));
    TCalendarExFrm dialog;
    QCOMPARE(dialog.calendar()->date(), QDate(2033, 12, 22));
    QCOMPARE(spin(&dialog, "seYear")->value(), 2033);
    QCOMPARE(spin(&dialog, "seMonth")->value(), 12);
    QCOMPARE(spin(&dialog, "seDay")->value(), 22);
    QCOMPARE(spin(&dialog, "seHour")->value(), 23);
    QCOMPARE(text(&dialog, "lGregorianCalendar"), QStringLiteral("公历：2033 年 12 月 22 日"));
    QCOMPARE(text(&dialog, "lLunarCalendar"), QStringLiteral("农历：2033 年 -11 月 1 日"));
    QCOMPARE(text(&dialog, "lLunarDay"), QStringLiteral("丁未日"));
    QCOMPARE(text(&dialog, "lLunarHour"), QStringLiteral("壬子时")); // 子 hour of 戊申日
}

void CalendarWindowsTest::labelsForADateInALeapMonth()
{
    TCalendarExFrm dialog;
    // Setting the four spin boxes one at a time must leave the grid on 19 April 2023, a day in
    // 2023's leap second month, shown as -2.
    spin(&dialog, "seYear")->setValue(2023);
    spin(&dialog, "seMonth")->setValue(4);
    spin(&dialog, "seDay")->setValue(19);
    spin(&dialog, "seHour")->setValue(10);
    QCOMPARE(dialog.calendar()->date(), QDate(2023, 4, 19));
    QCOMPARE(text(&dialog, "lGregorianCalendar"), QStringLiteral("公历：2023 年 4 月 19 日"));
    QCOMPARE(text(&dialog, "lLunarCalendar"), QStringLiteral("农历：2023 年 -2 月 29 日"));
    QCOMPARE(text(&dialog, "lLunarYear"), QStringLiteral("癸卯年 （兔年）"));
    QCOMPARE(text(&dialog, "lLunarMonth"), QStringLiteral("丙辰月")); // 清明 was on 5 April
    // The day and hour pillars are compared with ChineseDate itself rather than with fixed text,
    // tying the dialog to the same computation.
    QCOMPARE(text(&dialog, "lLunarDay"), ChineseDate(QDate(2023, 4, 19)).dayPillar() + QStringLiteral("日"));
    QCOMPARE(text(&dialog, "lLunarHour"), ChineseDate::hourPillar(QDate(2023, 4, 19), 10) + QStringLiteral("时"));

    // Setting the grid date directly also refreshes every label; the year label carries the
    // pillar, followed by the zodiac animal in parentheses.
    dialog.calendar()->setDate(QDate(2033, 12, 22));
    QCOMPARE(text(&dialog, "lLunarCalendar"), QStringLiteral("农历：2033 年 -11 月 1 日"));
    QCOMPARE(text(&dialog, "lLunarYear"), QStringLiteral("癸丑年 （牛年）"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    saveScreenshot(&dialog, QStringLiteral("CalendarExFrm-2033-leap-11"));
}

void CalendarWindowsTest::gridChoiceFillsTheFields()
{
    TCalendarExFrm dialog;
    // 1949-10-01 is ChineseDate's reference 甲子 day, so its day label must read 甲子日.
    dialog.calendar()->setDate(QDate(1949, 10, 1));
    QCOMPARE(spin(&dialog, "seYear")->value(), 1949);
    QCOMPARE(spin(&dialog, "seMonth")->value(), 10);
    QCOMPARE(spin(&dialog, "seDay")->value(), 1);
    QCOMPARE(text(&dialog, "lLunarDay"), QStringLiteral("甲子日"));
    QCOMPARE(text(&dialog, "lLunarCalendar"), QStringLiteral("农历：1949 年 8 月 10 日"));

    dialog.resize(599, 272);
    LunarMonthGrid *grid = dialog.calendar();
    // In this layout, column 6, row 5 holds 29 October 1949; clicking it selects the day, and the
    // spin boxes and labels follow the grid.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellRect(6, 5).center()); // 29 October
    QCOMPARE(grid->date(), QDate(1949, 10, 29));
    QCOMPARE(spin(&dialog, "seDay")->value(), 29);
    QCOMPARE(text(&dialog, "lGregorianCalendar"), QStringLiteral("公历：1949 年 10 月 29 日"));
}

void CalendarWindowsTest::day31InA30DayMonthIsIgnored()
{
    TCalendarExFrm dialog;
    dialog.calendar()->setDate(QDate(2024, 9, 12));
    // September has 30 days, so a day of 31 is rejected: the grid stays on the 12th and the spin
    // box is set back to 12.
    spin(&dialog, "seDay")->setValue(31);
    QCOMPARE(dialog.calendar()->date(), QDate(2024, 9, 12));
    QCOMPARE(spin(&dialog, "seDay")->value(), 12);
    QCOMPARE(text(&dialog, "lGregorianCalendar"), QStringLiteral("公历：2024 年 9 月 12 日"));
    QCOMPARE(text(&dialog, "lLunarDay"), ChineseDate(QDate(2024, 9, 12)).dayPillar() + QStringLiteral("日"));
}

void CalendarWindowsTest::typedDayTheMonthLacksSnapsBack()
{
    TCalendarExFrm dialog;
    dialog.calendar()->setDate(QDate(2023, 2, 10));
    dialog.show();
    QSpinBox *day = spin(&dialog, "seDay");
    day->setFocus();
    // Each typed value replaces the whole field and Return commits it; 30 February is refused and
    // the field shows 10 again, while 28 is accepted.
    const auto type = [day](const char *text) {
        day->selectAll();
        QTest::keyClicks(day, QString::fromLatin1(text));
        QTest::keyClick(day, Qt::Key_Return);
    };
    type("30");
    QCOMPARE(day->value(), 10);
    QCOMPARE(dialog.calendar()->date(), QDate(2023, 2, 10));
    type("28");
    QCOMPARE(day->value(), 28);
    QCOMPARE(dialog.calendar()->date(), QDate(2023, 2, 28));
}

// The hour field and "今天日历" take the machine's local time, wherever the machine is.
void CalendarWindowsTest::currentHourIsLocal()
{
    // TZ is saved and restored around the block, and tzset makes the C library reread it, so later
    // tests run in the original zone.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/London");
    tzset();
    {
        // London is on UTC in January, so 09:30 UTC is hour 9 locally; both the opening value and
        // the today button must give 9, not China's 17.
        lm::FixedClock clock(QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC)); // 17:30 in China
        TCalendarExFrm dialog;
        QCOMPARE(spin(&dialog, "seHour")->value(), 9);
        spin(&dialog, "seHour")->setValue(0);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCurrentDateTime")), Qt::LeftButton);
        QCOMPARE(spin(&dialog, "seHour")->value(), 9);
    }
    qputenv("TZ", zone);
    tzset();
}

void CalendarWindowsTest::januaryThirtyFirstToFebruaryTakesItsLastDay()
{
    TCalendarExFrm dialog;
    dialog.calendar()->setDate(QDate(2023, 1, 31));
    // Moving from 31 January to February clamps the day to 28, February's last day in 2023,
    // instead of ignoring the change as with a typed 31 in September.
    spin(&dialog, "seMonth")->setValue(2);
    QCOMPARE(dialog.calendar()->date(), QDate(2023, 2, 28));
    QCOMPARE(spin(&dialog, "seDay")->value(), 28);
    QCOMPARE(text(&dialog, "lGregorianCalendar"), QStringLiteral("公历：2023 年 2 月 28 日"));
}

void CalendarWindowsTest::hourFieldRefreshesTheHourPillar()
{
    TCalendarExFrm dialog;
    dialog.calendar()->setDate(QDate(2000, 1, 1)); // 戊午日
    spin(&dialog, "seHour")->setValue(0);
    QCOMPARE(text(&dialog, "lLunarHour"), QStringLiteral("壬子时"));
    spin(&dialog, "seHour")->setValue(23); // the 子 hour of 己未日
    QCOMPARE(text(&dialog, "lLunarHour"), QStringLiteral("甲子时"));
    QCOMPARE(text(&dialog, "lLunarDay"), QStringLiteral("戊午日"));
    // With the hour still at 23, moving to 2 January gives the 子 hour of 3 January, a 庚 day, whose
    // 子 hour is 丙子.
    dialog.calendar()->setDate(QDate(2000, 1, 2));
    QCOMPARE(text(&dialog, "lLunarHour"), QStringLiteral("丙子时"));
}

void CalendarWindowsTest::todayButtonResetsDateAndHour()
{
    lm::FixedClock clock(QDateTime(QDate(2024, 9, 29), QTime(8, 15)));
    TCalendarExFrm dialog;
    // The grid and the hour are first moved away from the clock's time, so the click has both a
    // date and an hour to reset.
    dialog.calendar()->setDate(QDate(2000, 1, 1));
    spin(&dialog, "seHour")->setValue(23);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCurrentDateTime")), Qt::LeftButton);
    QCOMPARE(dialog.calendar()->date(), QDate(2024, 9, 29));
    QCOMPARE(spin(&dialog, "seYear")->value(), 2024);
    QCOMPARE(spin(&dialog, "seMonth")->value(), 9);
    QCOMPARE(spin(&dialog, "seDay")->value(), 29);
    QCOMPARE(spin(&dialog, "seHour")->value(), 8);
    QCOMPARE(text(&dialog, "lGregorianCalendar"), QStringLiteral("公历：2024 年 9 月 29 日"));
    QCOMPARE(text(&dialog, "lLunarCalendar"), QStringLiteral("农历：2024 年 8 月 27 日"));
    QCOMPARE(text(&dialog, "lLunarHour"), ChineseDate::hourPillar(QDate(2024, 9, 29), 8) + QStringLiteral("时"));

    // Already on today: the labels are refreshed all the same.
    clock.set(QDateTime(QDate(2024, 9, 29), QTime(13, 0)));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCurrentDateTime")), Qt::LeftButton);
    QCOMPARE(spin(&dialog, "seHour")->value(), 13);
    QCOMPARE(text(&dialog, "lLunarHour"), ChineseDate::hourPillar(QDate(2024, 9, 29), 13) + QStringLiteral("时"));
}

void CalendarWindowsTest::september29IsMarkedInEveryYear_data()
{
    // The rows cover both ends of the year spin box's 1901-2050 range and two years in between.
    QTest::addColumn<int>("year");
    QTest::newRow("1901") << 1901;
    QTest::newRow("1949") << 1949;
    QTest::newRow("2024") << 2024;
    QTest::newRow("2050") << 2050;
}

void CalendarWindowsTest::september29IsMarkedInEveryYear()
{
    QFETCH(int, year);
    TCalendarExFrm dialog;
    LunarMonthGrid *grid = dialog.calendar();
    grid->setDate(QDate(year, 9, 1)); // the 29th is not the chosen day
    const QColor green(192, 220, 192);
    QRect birthday, other;
    // The search starts at row 1; day 28 supplies a neighbouring cell that must stay unmarked.
    for (int row = 1; row < LunarMonthGrid::kRows; ++row) {
        for (int column = 0; column < LunarMonthGrid::kColumns; ++column) {
            if (grid->dayAt(column, row) == 29)
                birthday = grid->cellRect(column, row);
            if (grid->dayAt(column, row) == 28)
                other = grid->cellRect(column, row);
        }
    }
    QVERIFY(birthday.isValid());
    const QImage image = grid->grab().toImage();
    // A point 3 pixels inside the top-left corner must carry the green fill (192, 220, 192).
    QCOMPARE(image.pixelColor(birthday.left() + 3, birthday.top() + 3), green);
    const int middle = birthday.top() + birthday.height() / 2;
    // The cell is split at its middle: lower is the band from two pixels below the midline down to
    // the bottom, inset one pixel at each side, where the red text is sought; upper runs from the
    // top down to the midline.
    const QRect lower(birthday.left() + 1, middle + 2, birthday.width() - 2, birthday.bottom() - middle - 2);
    const QRect upper(birthday.left() + 1, birthday.top() + 1, birthday.width() - 2, middle - birthday.top());
    QVERIFY(reddishPixels(image, lower) > 10); // "生日" in red
    // The day number stays visible over the green upper half.
    QVERIFY(pixelsOfColour(image, upper, green) < upper.width() * upper.height() - 10);
    QVERIFY(image.pixelColor(other.left() + 3, other.top() + 3) != green);

    // In August no pixel of the grid may show the green fill at all, so the mark belongs only to
    // September.
    grid->setDate(QDate(year, 8, 1));
    const QImage august = grid->grab().toImage();
    QCOMPARE(pixelsOfColour(august, august.rect(), green), 0);
}

void CalendarWindowsTest::lunarDialogIsModal()
{
    QWidget owner;
    owner.show();
    bool sawModalDialog = false;
    // exec() blocks, so the check runs from a zero-delay timer inside the dialog's own event loop
    // and closes the dialog so that exec() can return.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<TCalendarExFrm *>(QApplication::activeModalWidget());
        sawModalDialog = dialog && dialog->isModal() && dialog->parentWidget() == &owner;
        if (dialog)
            dialog->close();
    });
    execLunarCalendar(&owner);
    QVERIFY(sawModalDialog);
    // After execLunarCalendar returns, no TCalendarExFrm remains among the owner's children, which
    // is how the dialog's destruction is observed.
    QVERIFY(owner.findChildren<TCalendarExFrm *>().isEmpty());
}

void CalendarWindowsTest::monthCalendarLayout()
{
    QWidget owner;
    // The owner is never shown; showMonthCalendar still creates the window under owner->window(),
    // which here is owner itself.
    showMonthCalendar(&owner);
    TfrmWnl *window = monthCalendarWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("万年历"));
    QCOMPARE(window->size(), QSize(338, 205));
    auto *calendar = window->findChild<QCalendarWidget *>(QStringLiteral("MonthCalendar1"));
    QVERIFY(calendar);
    QCOMPARE(calendar->font().family(), QStringLiteral("宋体"));
    QCOMPARE(calendar->font().pixelSize(), 15);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    saveScreenshot(window, QStringLiteral("frmWnl"));
}

void CalendarWindowsTest::monthCalendarIsSharedAndResetToToday()
{
    lm::FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    QWidget first;
    QWidget second;
    first.show();
    second.show();
    showMonthCalendar(&first);
    TfrmWnl *window = monthCalendarWindow();
    QVERIFY(window && window->isVisible());
    QVERIFY(!window->isModal());
    QCOMPARE(window->monthCalendar()->selectedDate(), QDate(2024, 5, 6));

    // The window is moved to 2001 and then closed, so the next call must both reshow the same
    // object and reset it to the clock's new today.
    window->monthCalendar()->setSelectedDate(QDate(2001, 5, 6));
    window->monthCalendar()->setCurrentPage(2001, 5);
    window->close();
    QVERIFY(!window->isVisible());
    QCOMPARE(monthCalendarWindow(), window); // closing only hides it

    clock.set(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    showMonthCalendar(&second); // a second "万年历(&C)" from another window
    QCOMPARE(monthCalendarWindow(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->monthCalendar()->selectedDate(), QDate(2024, 6, 1));
    QCOMPARE(window->monthCalendar()->yearShown(), 2024);
    QCOMPARE(window->monthCalendar()->monthShown(), 6);
}

void CalendarWindowsTest::monthCalendarGoesWithItsOwner()
{
    // An earlier test may have left the shared window alive; deleting it clears the QPointer, so
    // this test starts with none.
    delete monthCalendarWindow(); // start from none
    auto *first = new QWidget;
    QWidget second;
    // first lives on the heap so it can be deleted mid-test; the window becomes its child and is
    // destroyed with it.
    showMonthCalendar(first);
    QCOMPARE(monthCalendarWindow()->parentWidget(), first);
    showMonthCalendar(&second);
    // A second requester reuses the existing window and does not reparent it.
    QCOMPARE(monthCalendarWindow()->parentWidget(), first);

    delete first;
    // Deleting first also deletes the window, and the guarded pointer behind monthCalendarWindow
    // reads null afterwards.
    QVERIFY(!monthCalendarWindow());
    showMonthCalendar(&second);
    QVERIFY(monthCalendarWindow());
    QCOMPARE(monthCalendarWindow()->parentWidget(), &second);
    // Deleting the window here leaves no shared window behind for later tests.
    delete monthCalendarWindow();
}

QTEST_MAIN(CalendarWindowsTest)
#include "tst_calendar_windows.moc"
