/*
 * Turns requests and replies into CBOR payloads and back, and builds and checks the hello
 * exchange. Arguments and results stay as already-encoded bytes: encoding splices them in with
 * wire::Encoded, and decoding finds their extent with locate() and takes them out with cut()
 * without decoding them. decodeRequest reports problems as an error text and false, whereas
 * decodeReply throws ProtocolError.
 */
#include "platform/remote/Messages.h"

#include "platform/remote/Protocol.h"
#include "platform/remote/WireFormat.h"

#include <limits>
#include <optional>

namespace lm::remote {

using wire::CborCursor;
using wire::CborMajor;
using wire::CborWriter;
using wire::member;

Reply Reply::success(qint64 id, const QByteArray &encodedResult)
{
    Reply reply;
    reply.id = id;
    reply.result = encodedResult;
    return reply;
}

Reply Reply::failure(qint64 id, const QString &kind, const QString &message)
{
    Reply reply;
    reply.id = id;
    reply.ok = false;
    reply.errorKind = kind;
    reply.errorMessage = message;
    return reply;
}

namespace {

qint64 readId(CborCursor &in)
{
    // Only major type 0 passes, so a negative or non-integer id fails before wire::read fills the
    // value.
    if (in.peek() != CborMajor::Unsigned)
        wire::fail(QStringLiteral("请求编号应为非负整数"));
    qint64 id;
    wire::read(in, id);
    return id;
}

// Where an item starts and ends in the payload; the item is passed over.
std::pair<qsizetype, qsizetype> locate(const QByteArray &payload, CborCursor &in)
{
    // Offsets are taken relative to the payload's data, so the cursor must be reading that same
    // payload.
    const qsizetype start = in.position() - payload.constData();
    in.skip();
    return {start, in.position() - payload.constData()};
}

// The bytes from start to end, taken from a payload that runs no further without a copy.
QByteArray cut(QByteArray &payload, std::pair<qsizetype, qsizetype> item)
{
    // An item in the middle is copied out. An item that runs to the payload's end is moved
    // instead: the front is removed and the buffer itself is returned, which leaves the caller's
    // payload moved-from.
    if (item.second != payload.size())
        return payload.mid(item.first, item.second - item.first);
    payload.remove(0, item.first);   // a payload that is ours alone moves its start
    return std::move(payload);
}

} // namespace

QByteArray encodeRequest(const Request &request)
{
    static const QByteArray noArgs(1, char(0xA0));   // an empty map
    // Empty args are sent as the empty map, so the receiver always finds a map for args.
    return wire::mapOf(member("id", request.id), member("op", request.op),
                       member("args", wire::Encoded{request.args.isEmpty() ? noArgs : request.args}));
}

bool decodeRequest(QByteArray payload, Request &out, QString &error)
{
    // Cleared first, so a failed decode leaves no fields from an earlier request.
    out = Request();
    error.clear();
    bool haveId = false;
    // -1 marks no args, which covers both absent args and null.
    std::pair<qsizetype, qsizetype> args{-1, -1};
    try {
        CborCursor in(payload);
        wire::readMap(in, [&](QByteArrayView key) {
            if (key == "id") {
                out.id = readId(in);
                haveId = true;
            } else if (key == "op") {
                wire::read(in, out.op);
            } else if (key == "args") {
                // 0xF6 (null) and 0xF7 (undefined) both count as no arguments.
                if (in.peek() == CborMajor::Simple && (in.peekInitial() == 0xF6 || in.peekInitial() == 0xF7)) {
                    in.skip();   // null: no arguments
                    args = {-1, -1};
                } else if (in.peek() == CborMajor::Map) {
                    args = locate(payload, in);
                } else {
                    wire::fail(QStringLiteral("参数应为映射"));
                }
            } else {
                return false;
            }
            return true;
        });
        // The payload must end with the map; any extra byte makes the whole request malformed.
        if (!in.atEnd())
            wire::fail(QStringLiteral("消息之后有多余的字节"));
    } catch (const ProtocolError &e) {
        error = QStringLiteral("消息格式错误：%1").arg(e.message());
        return false;
    }
    if (!haveId) {
        error = QStringLiteral("消息缺少请求编号");
        return false;
    }
    // Checked after parsing because members come in any order; an empty op counts as missing.
    if (out.op.isEmpty()) {
        error = QStringLiteral("消息缺少操作名");
        return false;
    }
    // args are cut only after every check has passed, because cut() may move the payload out.
    if (args.first >= 0)
        out.args = cut(payload, args);
    return true;
}

QByteArray successReplyHead(const Reply &reply)
{
    // A map of two: the id, then the result as it was encoded.
    QByteArray bytes;
    CborWriter out(bytes);
    // The map announces two members, but only the id and the key of the second member are written
    // here. The bytes from successReplyResult must follow directly.
    out.map(2);
    out.key("id");
    out.integer(reply.id);
    out.key("result");
    return bytes;
}

const QByteArray &successReplyResult(const Reply &reply)
{
    static const QByteArray null(1, char(0xF6));
    // An empty result is sent as CBOR null, so the map still has a value for result.
    return reply.result.isEmpty() ? null : reply.result;
}

QByteArray encodeReply(const Reply &reply)
{
    if (reply.ok)
        return successReplyHead(reply) + successReplyResult(reply);
    // An error reply nests kind and message under error.
    const QByteArray error = wire::mapOf(member("kind", reply.errorKind), member("message", reply.errorMessage));
    return wire::mapOf(member("id", reply.id), member("error", wire::Encoded{error}));
}

Reply decodeReply(QByteArray payload)
{
    Reply reply;
    bool haveId = false;
    bool haveOutcome = false;
    std::pair<qsizetype, qsizetype> result{-1, -1};
    CborCursor in(payload);
    const quint64 members = in.expect(CborMajor::Map, "应答应为映射");
    for (quint64 index = 1; index <= members; ++index) {
        const QByteArrayView key = in.checkedUtf8();
        if (key == "id") {
            reply.id = readId(in);
            haveId = true;
        } else if (key == "result") {
            // The shortcut applies only when the id is already read and result is the last member:
            // breaking leaves nothing unread, and the result's end is the payload's end. For
            // example, {id, result} takes the shortcut, while {result, id} locates the result and
            // reads on.
            if (haveId && index == members) {
                // The last member (as our server writes it): the result runs to the end, and
                // its reader checks that it ends there, so a large one is not read twice.
                result = {in.position() - payload.constData(), payload.size()};
                haveOutcome = true;
                break;
            }
            result = locate(payload, in);
            haveOutcome = true;
        } else if (key == "error") {
            reply.ok = false;
            wire::readMembers(in, member("kind", reply.errorKind), member("message", reply.errorMessage));
            haveOutcome = true;
        } else {
            // Unknown members are passed over, not refused.
            in.skip();
        }
    }
    // When the result runs to the end, the cursor stops before it, so this trailing-byte check
    // applies only in the other case.
    if (result.second != payload.size() && !in.atEnd())
        throw ProtocolError(QStringLiteral("应答之后有多余的字节"));
    if (!haveId)
        throw ProtocolError(QStringLiteral("应答缺少请求编号"));
    if (!haveOutcome)
        throw ProtocolError(QStringLiteral("应答既无结果也无错误"));
    // With an error member present, any result is dropped.
    if (reply.ok)
        reply.result = cut(payload, result);
    return reply;
}

QByteArray helloArgs()
{
    return wire::mapOf(member("protocol", QString::fromLatin1(ProtocolName)), member("version", qint64(ProtocolVersion)));
}

QByteArray helloReply(int longestCallMs)
{
    // Without a positive limit, the reply is identical to the client's hello; longestCall is added
    // only when above zero.
    if (longestCallMs <= 0)
        return helloArgs();
    return wire::mapOf(member("protocol", QString::fromLatin1(ProtocolName)), member("version", qint64(ProtocolVersion)),
                       member("longestCall", qint64(longestCallMs)));
}

bool acceptHello(const Request &request, QString &error)
{
    QString protocol;
    try {
        wire::readArgs(request.args, member("protocol", protocol));
    } catch (const ProtocolError &) {
        protocol.clear();
    }
    // A protocol member that is missing or unreadable leaves protocol empty, so the request counts
    // as not from our client.
    if (request.op != QLatin1String(Op::Hello) || protocol != QLatin1String(ProtocolName)) {
        error = QStringLiteral("连接的对方不是岚木服务器的客户端");
        return false;
    }
    // Read as the integer it must be: nothing else in it is built.
    std::optional<qint64> version;
    try {
        qint64 number = 0;
        wire::readArgs(request.args, member("version", number));
        version = number;
    } catch (const ProtocolError &) {
    }
    // A missing or unreadable version leaves the optional empty, which never equals
    // ProtocolVersion, and the message then shows "?".
    if (version != ProtocolVersion) {
        error = QStringLiteral("客户端的协议版本 %1 与服务器的版本 %2 不一致")
                    .arg(version ? QString::number(*version) : QStringLiteral("?"))
                    .arg(ProtocolVersion);
        return false;
    }
    return true;
}

} // namespace lm::remote
