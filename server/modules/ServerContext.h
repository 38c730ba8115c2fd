#pragma once

#include "platform/remote/RemoteService.h"
#include "server/modules/AccountSetPaths.h"
#include "server/modules/AccountSetUsage.h"
#include "server/modules/StatementLog.h"

#include <memory>

namespace lm::server {

// What the sessions of one server process share: the install root's databases, the
// statement log and which account sets are in use. Must outlive every session it made.
class ServerContext
{
public:
    // The root holds Server/data/LmSys.mdb, Server/data/LmData.mdb (the template) and
    // Server/data/<code>/LmData.mdb per account set.
    explicit ServerContext(const QString &installRoot);
    ~ServerContext();
    ServerContext(const ServerContext &) = delete;
    ServerContext &operator=(const ServerContext &) = delete;

    StatementLog &log() { return m_log; }

    // One per client connection. Destroying it closes its connections; nothing it left open
    // (a transaction, a backup, an upload) survives.
    std::unique_ptr<lm::remote::RemoteService> newSession();

    const AccountSetPaths &paths() const { return m_paths; }
    AccountSetUsage &usage() { return m_usage; }

private:
    AccountSetPaths m_paths;
    StatementLog m_log;
    AccountSetUsage m_usage;
};

} // namespace lm::server
