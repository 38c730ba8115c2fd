#pragma once

#include "platform/remote/Messages.h"
#include "platform/remote/ServedSession.h"

namespace lm::remote {

// Decodes the arguments of one request, runs the call on the session (its data service or
// its account-set service) and encodes its result. Never throws: a refused call, a malformed
// request or a failure inside the session all become error replies; a session that ends
// itself (SessionClosed) gives a data error reply with closeAfter set.
Reply serve(ServedSession &session, const Request &request);

} // namespace lm::remote
