#pragma once

#include "platform/remote/AccountSetService.h"
#include "platform/remote/DataService.h"

namespace lm::remote {

// One client's session on a server, as both ends hold it: its data calls and its account-set
// calls, which share the session's state (the chosen account set, the logged-in user, the
// administrator password). The server's session factory makes one per connection; the
// client's socket proxy is one for the session it reaches over the wire.
class ServedSession
{
public:
    virtual ~ServedSession() = default;

    virtual DataService &data() = 0;
    virtual AccountSetService &accountSets() = 0;

    // Whether the link to the session stands as far as this end knows: while false, a call
    // fails before anything is sent. A session in the caller's own process always stands.
    virtual bool isConnected() const { return true; }

    // Told of every call the session refused or failed, with the message its reply carries
    // (the server's log writes them down). op names the call as the protocol does.
    virtual void callFailed(const QString &op, const QString &message) { Q_UNUSED(op) Q_UNUSED(message) }
};

} // namespace lm::remote
