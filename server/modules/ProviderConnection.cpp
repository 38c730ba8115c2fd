/*
 * Every query and execute overload calls admit() first and then runs the engine call through
 * asClient(). asClient() opens a ClientStatements scope on the connection, and it logs a
 * StatementRefused as refused before rethrowing it.
 */
#include "server/modules/ProviderConnection.h"

#include "server/modules/CommandGuard.h"
#include "server/modules/StatementLog.h"

namespace lm::server {

ProviderConnection::ProviderConnection(SqlConnection &db, StatementLog &log, bool logStatements)
    : m_db(db), m_log(log), m_logStatements(logStatements)
{
}

void ProviderConnection::admit(const QString &commandText)
{
    // Without statement logging the command guard is skipped too, so such a connection's
    // statements are neither checked nor logged.
    if (!m_logStatements)
        return;
    // A refused statement is logged before the throw, so the log records it even though it never
    // reaches the database.
    if (commandRefused(commandText)) {
        m_log.addRefused(commandText);
        throw DataError(QStringLiteral("Not Execute: ") + commandText);
    }
    m_log.addStatement(commandText);
}

void ProviderConnection::logRefused(const QString &sql)
{
    m_log.addRefused(sql);
}

RowSet ProviderConnection::query(const QString &sql, const QVariantList &params)
{
    admit(sql);
    // admit() runs before the engine call, so a statement refused by the guard never runs.
    return asClient(sql, [&] { return m_db.query(sql, params); });
}

RowSet ProviderConnection::query(const QString &sql, const QVariantMap &params)
{
    admit(sql);
    return asClient(sql, [&] { return m_db.query(sql, params); });
}

qint64 ProviderConnection::execute(const QString &sql, const QVariantList &params)
{
    admit(sql);
    return asClient(sql, [&] { return m_db.execute(sql, params); });
}

qint64 ProviderConnection::execute(const QString &sql, const QVariantMap &params)
{
    admit(sql);
    return asClient(sql, [&] { return m_db.execute(sql, params); });
}

} // namespace lm::server
