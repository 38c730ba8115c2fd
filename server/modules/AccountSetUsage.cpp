#include "server/modules/AccountSetUsage.h"

#include <QMutexLocker>

namespace lm::server {

void AccountSetUsage::acquire(const QString &code)
{
    QMutexLocker lock(&m_mutex);
    ++m_users[code.toLower()];
}

void AccountSetUsage::release(const QString &code)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_users.find(code.toLower());
    if (it != m_users.end() && --it.value() <= 0)
        m_users.erase(it);
}

bool AccountSetUsage::inUse(const QString &code) const
{
    QMutexLocker lock(&m_mutex);
    return m_users.contains(code.toLower());
}

} // namespace lm::server
