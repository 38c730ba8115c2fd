#pragma once

#include "server/engine/SqlEngine.h"

namespace lm::server {

class StatementLog;

// The connection a module's providers run their statements on. On an account set every
// statement passes the command guard and goes to the statement log first; on the account
// directory (no log given) statements run as they are.
class ProviderConnection
{
public:
    ProviderConnection(SqlConnection &db, StatementLog *log);

    // Guards and logs a statement about to run; throws DataError when the guard refuses it.
    void admit(const QString &commandText);

    RowSet query(const QString &sql, const QVariantList &params = {});
    RowSet query(const QString &sql, const QVariantMap &params);
    qint64 execute(const QString &sql, const QVariantList &params = {});
    qint64 execute(const QString &sql, const QVariantMap &params);

    SqlConnection &db() { return m_db; }

private:
    SqlConnection &m_db;
    StatementLog *m_log;
};

} // namespace lm::server
