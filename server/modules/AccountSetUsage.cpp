/*
 * Counts the sessions using each account set under one mutex, keyed by the code in lower case. A
 * Removal marks a code as being deleted only while no session holds it, and releasing it wakes
 * every waiting acquire().
 */
#include "server/modules/AccountSetUsage.h"

#include <QMutexLocker>

namespace lm::server {

void AccountSetUsage::acquire(const QString &code)
{
    const QString key = code.toLower();
    QMutexLocker lock(&m_mutex);
    // The condition is checked again after each wake, since wakeAll() also follows the removal of
    // other codes.
    while (m_removing.contains(key))
        m_removalEnded.wait(&m_mutex);
    ++m_users[key];
}

void AccountSetUsage::release(const QString &code)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_users.find(code.toLower());
    if (it != m_users.end() && --it.value() <= 0)
        m_users.erase(it);
}

AccountSetUsage::Removal::Removal(AccountSetUsage &usage, const QString &code)
    : m_usage(usage)
    , m_key(code.toLower())
{
    QMutexLocker lock(&m_usage.m_mutex);
    if (m_usage.m_users.contains(m_key) || m_usage.m_removing.contains(m_key))
        return;
    m_usage.m_removing.insert(m_key);
    m_reserved = true;
}

AccountSetUsage::Removal::~Removal()
{
    if (!m_reserved)
        return;
    QMutexLocker lock(&m_usage.m_mutex);
    m_usage.m_removing.remove(m_key);
    m_usage.m_removalEnded.wakeAll();
}

} // namespace lm::server
