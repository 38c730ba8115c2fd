#pragma once

#include "server/app/testing/TestBooks.h"
#include "server/modules/Databases.h"

#include <QString>

#include <memory>

namespace lm::testing {

// A fault made in an account set behind the server's back, for tests of how a window takes a
// refused write: while this lives, every `event` ("insert", "update", "delete") on `table`
// whose row meets `when` (a condition on NEW or OLD; empty: every row) fails with `message`.
// The trigger is the engine's own kind, made and dropped on a connection of the test's.
class RefusingTrigger
{
public:
    RefusingTrigger(const lm::server::Databases &databases, const QString &accountSet, const QString &table,
                    const QString &event, const QString &message, const QString &when = QString())
        : m_db(databases.openAccountSet(accountSet)), m_table(table)
    {
        const QString quoted = quote(message);
        if (booksOnPostgres()) {
            // The function body is a quoted text itself, holding the quoted message.
            m_db->execute(QStringLiteral("create function %1() returns trigger language plpgsql as %2")
                              .arg(name(), quote(QStringLiteral("begin raise exception %1; end").arg(quoted))));
            m_db->execute(QStringLiteral("create trigger %1 before %2 on %3 for each row %4 execute function %1()")
                              .arg(name(), event, table, when.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(when)));
        } else {
            m_db->execute(QStringLiteral("create trigger %1 before %2 on %3 %4 begin select raise(abort, %5); end")
                              .arg(name(), event, table, when.isEmpty() ? QString() : QStringLiteral("when %1").arg(when),
                                   quoted));
        }
    }

    ~RefusingTrigger()
    {
        if (booksOnPostgres()) {
            m_db->execute(QStringLiteral("drop trigger %1 on %2").arg(name(), m_table));
            m_db->execute(QStringLiteral("drop function %1()").arg(name()));
        } else {
            m_db->execute(QStringLiteral("drop trigger %1").arg(name()));
        }
    }

    RefusingTrigger(const RefusingTrigger &) = delete;
    RefusingTrigger &operator=(const RefusingTrigger &) = delete;

private:
    static QString quote(QString text) { return QStringLiteral("'%1'").arg(text.replace(u'\'', QStringLiteral("''"))); }
    QString name() const { return QStringLiteral("refuse_%1").arg(m_table); }

    std::unique_ptr<SqlConnection> m_db;
    QString m_table;
};

} // namespace lm::testing
