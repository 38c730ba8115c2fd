#pragma once

#include "platform/remote/Messages.h"
#include "platform/remote/RemoteService.h"

namespace lm::remote {

// Decodes the arguments of one request, runs the call on the session and encodes its result.
// Never throws: a refused call, a malformed request or a failure inside the session all
// become error replies.
Reply serve(RemoteService &service, const Request &request);

} // namespace lm::remote
