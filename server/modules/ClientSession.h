#pragma once

#include "platform/remote/ServedSession.h"
#include "server/modules/AccountSetSession.h"
#include "server/modules/Session.h"
#include "server/modules/SessionState.h"

namespace lm::server {

// Everything one client connection has on the server: the data session and the account-set
// session, over the state they share. Destroying it closes its connections; nothing it left
// open (a transaction, a backup, an upload) survives.
class ClientSession final : public lm::remote::ServedSession
{
public:
    ClientSession(ServerContext &context, const QString &peer)
        : m_state(context, peer)
        , m_data(m_state)
        , m_accountSets(m_state)
    {
    }

    Session &data() override { return m_data; }
    AccountSetSession &accountSets() override { return m_accountSets; }
    void callFailed(const QString &op, const QString &message) override { m_state.logFailure(op, message); }

private:
    SessionState m_state;
    Session m_data;
    AccountSetSession m_accountSets;
};

} // namespace lm::server
