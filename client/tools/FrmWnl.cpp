/*
 * Builds the month calendar window and keeps one shared instance in a guarded pointer.
 * showMonthCalendar creates it on first use, then on every call resets it to today and brings it
 * to the front; monthCalendarWindow reports the current instance.
 */
#include "client/tools/FrmWnl.h"

#include "platform/core/Clock.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// QPointer clears itself when the window is destroyed along with its owner, so the next
// showMonthCalendar call creates a fresh window instead of following a dangling pointer.
QPointer<TfrmWnl> g_sharedWindow;

} // namespace

TfrmWnl::TfrmWnl(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmWnl"));
    setWindowTitle(QStringLiteral("万年历"));

    m_monthCalendar = new QCalendarWidget(this);
    m_monthCalendar->setObjectName(QStringLiteral("MonthCalendar1"));
    m_monthCalendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    m_monthCalendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_monthCalendar->setGridVisible(false);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(15);
    m_monthCalendar->setFont(font);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_monthCalendar);

    resize(338, 205);
    // primaryScreen() can be null when no screen is attached; the window then stays wherever Qt
    // places it.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void showMonthCalendar(QWidget *requester)
{
    if (!g_sharedWindow)
        g_sharedWindow = new TfrmWnl(requester ? requester->window() : nullptr);
    const QDate today = lm::Clock::today();
    g_sharedWindow->monthCalendar()->setSelectedDate(today);
    g_sharedWindow->monthCalendar()->setCurrentPage(today.year(), today.month());
    g_sharedWindow->show();
    g_sharedWindow->raise();
    g_sharedWindow->activateWindow();
}

TfrmWnl *monthCalendarWindow()
{
    return g_sharedWindow;
}
