#pragma once

#include "server/modules/AccountSetPaths.h"
#include "server/modules/AccountSetUsage.h"
#include "server/modules/ClientSession.h"
#include "server/modules/ServerLimits.h"
#include "server/modules/StatementLog.h"

#include <memory>

namespace lm::server {

// What the sessions of one server process share: the install root's databases, the
// statement log, which account sets are in use and the limits on sessions. Must outlive
// every session it made; sessions run in threads of their own, so what they share here is
// safe to use from several at once.
class ServerContext
{
public:
    // The root holds Server/data/LmSys.mdb, Server/data/LmData.mdb (the template) and
    // Server/data/<code>/LmData.mdb per account set.
    explicit ServerContext(const QString &installRoot, ServerLimits limits = {});
    ~ServerContext();
    ServerContext(const ServerContext &) = delete;
    ServerContext &operator=(const ServerContext &) = delete;

    StatementLog &log() { return m_log; }

    // One per client connection. Destroying it closes its connections; nothing it left open
    // (a transaction, a backup, an upload) survives.
    std::unique_ptr<ClientSession> newSession();

    const AccountSetPaths &paths() const { return m_paths; }
    AccountSetUsage &usage() { return m_usage; }
    const ServerLimits &limits() const { return m_limits; }

private:
    AccountSetPaths m_paths;
    StatementLog m_log;
    AccountSetUsage m_usage;
    const ServerLimits m_limits;
};

} // namespace lm::server
