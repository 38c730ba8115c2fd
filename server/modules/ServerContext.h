#pragma once

#include "server/modules/AccountSetPaths.h"
#include "server/modules/AccountSetUsage.h"
#include "server/modules/AdministratorPassword.h"
#include "server/modules/ClientSession.h"
#include "server/modules/Databases.h"
#include "server/modules/ServerLimits.h"
#include "server/modules/StatementLog.h"

#include <memory>

namespace lm::server {

// What the sessions of one server process share: the databases (the engine factory), the
// statement log, which account sets are in use, the administrator password and the limits on
// sessions. Must outlive every session it made; sessions run in threads of their own, so
// what they share here is safe to use from several at once.
class ServerContext
{
public:
    // The root holds Server/data (the SQLite template, the server's working folder, and on
    // SQLite the directory and a folder per account set) and the server's settings. Without
    // databases, the account sets are SQLite files of the root (SqliteDatabases).
    explicit ServerContext(const QString &installRoot, ServerLimits limits = {},
                           std::unique_ptr<Databases> databases = nullptr);
    ~ServerContext();
    ServerContext(const ServerContext &) = delete;
    ServerContext &operator=(const ServerContext &) = delete;

    StatementLog &log() { return m_log; }

    // One per client connection; peer is the client's address, for the log. Destroying it
    // closes its connections; nothing it left open (a transaction, a backup, an upload) survives.
    std::unique_ptr<ClientSession> newSession(const QString &peer = QString());

    const AccountSetPaths &paths() const { return m_paths; }
    const Databases &databases() const { return *m_databases; }
    AccountSetUsage &usage() { return m_usage; }
    AdministratorPassword &administratorPassword() { return m_administratorPassword; }
    const ServerLimits &limits() const { return m_limits; }

private:
    AccountSetPaths m_paths;
    std::unique_ptr<Databases> m_databases;
    StatementLog m_log;
    AccountSetUsage m_usage;
    AdministratorPassword m_administratorPassword;
    const ServerLimits m_limits;
};

} // namespace lm::server
