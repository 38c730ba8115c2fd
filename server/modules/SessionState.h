#pragma once

#include "server/engine/SqlEngine.h"

#include <QString>

#include <memory>

namespace lm::server {

class ServerContext;

// What the two halves of one client's session (Session, AccountSetSession) share: the
// server, what the client has chosen and proved so far, and the account directory.
class SessionState
{
public:
    explicit SessionState(ServerContext &context) : context(context) {}

    ServerContext &context;
    QString accountCode;                   // chosen with ConnectAct; empty before
    QString userCode;                      // logged in on accountCode; empty before
    bool administratorAuthorized = false;  // the administrator password was given

    // The account directory, opened on first use.
    SqlConnection &directory();

private:
    std::unique_ptr<SqlConnection> m_directory;
};

} // namespace lm::server
