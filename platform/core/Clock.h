#pragma once

#include <QDate>
#include <QDateTime>

namespace lm {

// The client's and server's idea of "now". Everything that stamps or defaults a date asks
// here rather than the system, so tests can fix the moment with FixedClock.
class Clock
{
public:
    static QDateTime now(); // local time
    static QDate today();
};

// While it lives, Clock answers with the given moment. Nests: the previous answer comes
// back when it is destroyed.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime &moment);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    void set(const QDateTime &moment);

private:
    friend class Clock;
    QDateTime m_moment;
    FixedClock *m_previous;
};

} // namespace lm
