#pragma once

#include "platform/core/Errors.h"

#include <QString>
#include <QtGlobal>

// Constants of the client/server wire protocol; docs/protocol.md describes the format.
namespace lm::remote {

inline constexpr char ProtocolName[] = "lanmu-remote";
// 2: fetches return packets with a cursor; login and the administrator password.
inline constexpr int ProtocolVersion = 2;
inline constexpr quint16 DefaultPort = 2110;

// A request may not exceed this size: the server refuses it and closes the connection.
inline constexpr qint64 MaxRequestBytes = 64 * 1024 * 1024;
// The largest frame before the handshake is accepted: a hello is a few dozen bytes, and a
// peer that has not said who it is gets no more of the server's memory than that.
inline constexpr qint64 MaxHelloBytes = 4 * 1024;
// Replies may be larger (a fetch packet with large values); a result over this size is
// replaced by an error reply, and a client refuses a larger frame as garbage.
inline constexpr qint64 MaxReplyBytes = 256 * 1024 * 1024;
// The largest piece of a backup or restore carried by one call.
inline constexpr int MaxChunkBytes = 16 * 1024 * 1024;
inline constexpr int DefaultChunkBytes = 1024 * 1024;

inline constexpr int DefaultCallTimeoutMs = 30000;

// Fetch packets: the server sends at most MaxPacketRows rows in one, and ends one early once
// it holds MaxPacketBytes (it always holds at least one row).
inline constexpr int MaxPacketRows = 10000;
inline constexpr qint64 MaxPacketBytes = 8 * 1024 * 1024;
// Unfinished fetches a session keeps: opening one more closes the least recently used; one
// unused this long is closed.
inline constexpr int MaxCursorsPerSession = 16;
inline constexpr int CursorIdleSeconds = 300;

// Error kinds in a reply: "data" (the session refused the call, the text is for the user),
// "protocol" (the request was not understood), "version" (handshake refused), "admin" (the
// call needs the server administrator password).
namespace ErrorKind {
inline constexpr char Data[] = "data";
inline constexpr char Protocol[] = "protocol";
inline constexpr char Version[] = "version";
inline constexpr char Admin[] = "admin";
}

// A frame or message that does not follow the protocol.
class ProtocolError : public DataError
{
public:
    using DataError::DataError;
};

// The call needs the server administrator password (error kind "admin"): the client asks for
// it, calls authorizeAdministrator() and tries again. A session throws it to refuse such a
// call; the client's proxy throws it when the reply says so.
class AdministratorPasswordRequired : public DataError
{
public:
    AdministratorPasswordRequired() : DataError(QStringLiteral("需要服务器管理员密码")) {}
    using DataError::DataError;
};

// Thrown by a server-side session that ends itself: the client gets the message as a data
// error, and the connection is closed once the reply is written.
class SessionClosed : public DataError
{
public:
    using DataError::DataError;
};

} // namespace lm::remote
