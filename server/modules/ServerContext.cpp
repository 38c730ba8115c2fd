#include "server/modules/ServerContext.h"

#include "server/modules/ClientSession.h"

namespace lm::server {

ServerContext::ServerContext(const QString &installRoot, ServerLimits limits)
    : m_paths(installRoot)
    , m_limits(limits)
{
}

ServerContext::~ServerContext() = default;

std::unique_ptr<ClientSession> ServerContext::newSession()
{
    return std::make_unique<ClientSession>(*this);
}

} // namespace lm::server
