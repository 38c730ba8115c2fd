#include "Clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace lm {

namespace {
// A test fixes the moment in its own thread while a server's sessions ask in theirs.
QMutex g_mutex;
FixedClock *g_fixed = nullptr;
} // namespace

QDateTime Clock::now()
{
    QMutexLocker lock(&g_mutex);
    return g_fixed ? g_fixed->m_moment : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

FixedClock::FixedClock(const QDateTime &moment)
    : m_moment(moment)
{
    QMutexLocker lock(&g_mutex);
    m_previous = g_fixed;
    g_fixed = this;
}

FixedClock::~FixedClock()
{
    QMutexLocker lock(&g_mutex);
    g_fixed = m_previous;
}

void FixedClock::set(const QDateTime &moment)
{
    QMutexLocker lock(&g_mutex);
    m_moment = moment;
}

} // namespace lm
