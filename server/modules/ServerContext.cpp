/*
 * Builds the state that one server's sessions share from the install root, using SQLite databases
 * when none are given, and creates sessions bound to it.
 */
#include "server/modules/ServerContext.h"

#include "server/modules/ClientSession.h"

namespace lm::server {

ServerContext::ServerContext(const QString &installRoot, ServerLimits limits, std::unique_ptr<Databases> databases)
    : m_paths(installRoot)
    , m_databases(databases ? std::move(databases) : std::make_unique<SqliteDatabases>(installRoot))
    , m_administratorPassword(m_paths.serverSettingsFile())
    , m_limits(limits)
{
}

ServerContext::~ServerContext() = default;

std::unique_ptr<ClientSession> ServerContext::newSession(const QString &peer)
{
    return std::make_unique<ClientSession>(*this, peer);
}

} // namespace lm::server
