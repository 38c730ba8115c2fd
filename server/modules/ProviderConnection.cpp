#include "server/modules/ProviderConnection.h"

#include "server/modules/CommandGuard.h"
#include "server/modules/StatementLog.h"

namespace lm::server {

ProviderConnection::ProviderConnection(SqlConnection &db, StatementLog *log)
    : m_db(db), m_log(log)
{
}

void ProviderConnection::admit(const QString &commandText)
{
    if (!m_log)
        return;
    if (commandRefused(commandText)) {
        m_log->addRefused(commandText);
        throw DataError(QStringLiteral("Not Execute: ") + commandText);
    }
    m_log->addStatement(commandText);
}

RowSet ProviderConnection::query(const QString &sql, const QVariantList &params)
{
    admit(sql);
    return m_db.query(sql, params);
}

RowSet ProviderConnection::query(const QString &sql, const QVariantMap &params)
{
    admit(sql);
    return m_db.query(sql, params);
}

qint64 ProviderConnection::execute(const QString &sql, const QVariantList &params)
{
    admit(sql);
    return m_db.execute(sql, params);
}

qint64 ProviderConnection::execute(const QString &sql, const QVariantMap &params)
{
    admit(sql);
    return m_db.execute(sql, params);
}

} // namespace lm::server
