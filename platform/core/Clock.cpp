#include "Clock.h"

namespace lm {

namespace {
FixedClock *g_fixed = nullptr;
} // namespace

QDateTime Clock::now()
{
    return g_fixed ? g_fixed->m_moment : QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

FixedClock::FixedClock(const QDateTime &moment)
    : m_moment(moment), m_previous(g_fixed)
{
    g_fixed = this;
}

FixedClock::~FixedClock()
{
    g_fixed = m_previous;
}

void FixedClock::set(const QDateTime &moment)
{
    m_moment = moment;
}

} // namespace lm
