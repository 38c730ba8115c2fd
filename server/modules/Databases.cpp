/*
 * Gives Databases its default open: the path and options go straight to openSqlite.
 */
#include "server/modules/Databases.h"

namespace lm::server {

std::unique_ptr<SqlConnection> Databases::open(const QString &path, const OpenOptions &options) const
{
    return openSqlite(path, options);
}

} // namespace lm::server
