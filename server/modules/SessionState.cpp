#include "server/modules/SessionState.h"

#include "server/modules/ServerContext.h"

namespace lm::server {

SqlConnection &SessionState::directory()
{
    if (!m_directory)
        m_directory = openSqlite(context.paths().directoryDatabase());
    return *m_directory;
}

} // namespace lm::server
