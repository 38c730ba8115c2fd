#pragma once

#include "server/engine/SqlEngine.h"

#include <QString>

#include <memory>

namespace lm {

// Where a PostgreSQL database is: a libpq connection string without dbname ("" = the local
// socket and libpq's defaults), the database, and the role client statements run as (the
// installation's D_client, which owns nothing; see StatementOwner).
struct PostgresTarget
{
    QString connection;
    QString database;
    QString clientRole;
};

// Opens a connection to a PostgreSQL database. Statements are the same portable SQL the
// SQLite engine runs; path() is "postgresql:" + the database. OpenOptions::create does not
// apply (databases are created by the server), readOnly makes every transaction read-only,
// busyTimeoutMs bounds each wait for a lock another connection holds (lock_timeout).
// A server that cannot be reached, or a missing database, fails here with
// SqlError(fileFault) "无法连接数据库服务器：<libpq's message>".
std::unique_ptr<SqlConnection> openPostgres(const PostgresTarget &target, const OpenOptions &options = {});

} // namespace lm
