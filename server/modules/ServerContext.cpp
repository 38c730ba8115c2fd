#include "server/modules/ServerContext.h"

#include "server/modules/Session.h"

namespace lm::server {

ServerContext::ServerContext(const QString &installRoot)
    : m_paths(installRoot)
{
}

ServerContext::~ServerContext() = default;

std::unique_ptr<lm::remote::RemoteService> ServerContext::newSession()
{
    return std::make_unique<Session>(*this);
}

} // namespace lm::server
