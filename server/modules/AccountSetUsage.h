#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

namespace lm::server {

// Which account sets the sessions of this process have chosen, so that none is deleted
// under a client working in it. Codes compare without regard to case, as folders do.
class AccountSetUsage
{
public:
    void acquire(const QString &code);
    void release(const QString &code);
    bool inUse(const QString &code) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_users;   // lower-case code -> sessions
};

} // namespace lm::server
