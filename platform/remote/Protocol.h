#pragma once

#include "platform/core/Errors.h"

#include <QString>
#include <QtGlobal>

// Constants of the client/server wire protocol; docs/protocol.md describes the format.
namespace lm::remote {

inline constexpr char ProtocolName[] = "lanmu-remote";
inline constexpr int ProtocolVersion = 1;
inline constexpr quint16 DefaultPort = 2110;

// A request may not exceed this size: the server refuses it and closes the connection.
inline constexpr qint64 MaxRequestBytes = 64 * 1024 * 1024;
// Replies may be larger (a fetch returns every row at once); this only stops garbage.
inline constexpr qint64 MaxReplyBytes = 1024 * 1024 * 1024;
// The largest piece of a backup or restore carried by one call.
inline constexpr int MaxChunkBytes = 16 * 1024 * 1024;
inline constexpr int DefaultChunkBytes = 1024 * 1024;

inline constexpr int DefaultCallTimeoutMs = 30000;

// Error kinds in a reply: "data" (the session refused the call, the text is for the user),
// "protocol" (the request was not understood), "version" (handshake refused).
namespace ErrorKind {
inline constexpr char Data[] = "data";
inline constexpr char Protocol[] = "protocol";
inline constexpr char Version[] = "version";
}

// A frame or message that does not follow the protocol.
class ProtocolError : public DataError
{
public:
    using DataError::DataError;
};

} // namespace lm::remote
