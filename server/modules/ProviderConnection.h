#pragma once

#include "server/engine/SqlEngine.h"

namespace lm::server {

class StatementLog;

// The connection a module's providers run their clients' statements on. Every statement
// through it runs as the client's (the engine's sandbox, the session's time limit), and a
// refused one goes to the statement log as refused. On an account set every statement also
// passes the command guard and goes to the statement log first; the account directory's are
// not logged.
class ProviderConnection
{
public:
    ProviderConnection(SqlConnection &db, StatementLog &log, bool logStatements);

    // Guards and logs a statement about to run; throws DataError when the guard refuses it.
    void admit(const QString &commandText);

    RowSet query(const QString &sql, const QVariantList &params = {});
    RowSet query(const QString &sql, const QVariantMap &params);
    qint64 execute(const QString &sql, const QVariantList &params = {});
    qint64 execute(const QString &sql, const QVariantMap &params);

    // Runs what compiles or reads the client's statement sql (on this connection or one of
    // the client's own), logging a refusal.
    template<class Run>
    decltype(auto) asClient(const QString &sql, Run &&run)
    {
        ClientStatements scope(m_db);
        try {
            return run();
        } catch (const StatementRefused &) {
            logRefused(sql);
            throw;
        }
    }

    SqlConnection &db() { return m_db; }

private:
    void logRefused(const QString &sql);

    SqlConnection &m_db;
    StatementLog &m_log;
    const bool m_logStatements;
};

} // namespace lm::server
