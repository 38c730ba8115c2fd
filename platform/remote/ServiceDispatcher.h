#pragma once

#include "platform/remote/Messages.h"
#include "platform/remote/RemoteService.h"

#include <optional>

namespace lm::remote {

// Decodes the arguments of one request, runs the call on the session and encodes its result.
// Never throws: a refused call, a malformed request or a failure inside the session all
// become error replies.
Reply serve(RemoteService &service, const Request &request);

// Serves a save (apply or batch) straight from the payload when it has the form our client
// writes (ChangeSetStream.h), giving the same reply serve() gives; nothing for any other
// payload, which then takes the general way.
std::optional<Reply> serveDirect(RemoteService &service, const QByteArray &payload);

} // namespace lm::remote
