#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QWaitCondition>

namespace lm::server {

// Which account sets the sessions of this process have chosen, so that none is deleted
// under a client working in it. Codes compare without regard to case, as folders do. Safe
// to use from every session's thread.
class AccountSetUsage
{
public:
    // A session chooses the set; while the set is being deleted, this waits until it is gone.
    void acquire(const QString &code);
    void release(const QString &code);

    // Held while an account set is deleted: no session can choose the set between the check
    // that none has it and the end of the deletion. Not reserved when a session has it.
    class Removal
    {
    public:
        Removal(AccountSetUsage &usage, const QString &code);
        ~Removal();
        Removal(const Removal &) = delete;
        Removal &operator=(const Removal &) = delete;

        bool reserved() const { return m_reserved; }

    private:
        AccountSetUsage &m_usage;
        QString m_key;
        bool m_reserved = false;
    };

private:
    QMutex m_mutex;
    QWaitCondition m_removalEnded;
    QHash<QString, int> m_users;   // lower-case code -> sessions
    QSet<QString> m_removing;      // lower-case codes being deleted
};

} // namespace lm::server
