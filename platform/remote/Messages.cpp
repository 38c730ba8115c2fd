#include "platform/remote/Messages.h"

#include "platform/remote/CborBytes.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/WireFormat.h"

#include <QCborParserError>
#include <QCborStreamReader>

#include <limits>

namespace lm::remote {

namespace {

QCborMap parseMap(const QByteArray &payload, QString &error)
{
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(payload, &parseError);
    if (parseError.error != QCborError::NoError) {
        error = QStringLiteral("消息不是有效的 CBOR：%1").arg(parseError.errorString());
        return {};
    }
    if (parseError.offset != payload.size()) {
        error = QStringLiteral("消息之后有多余的字节");
        return {};
    }
    if (!value.isMap()) {
        error = QStringLiteral("消息应为映射");
        return {};
    }
    return value.toMap();
}

bool readId(const QCborMap &map, qint64 &id, QString &error)
{
    const QCborValue value = map.value(QLatin1StringView("id"));
    if (!value.isInteger() || value.toInteger() < 0) {
        error = QStringLiteral("消息缺少请求编号");
        return false;
    }
    id = value.toInteger();
    return true;
}

} // namespace

Reply Reply::success(qint64 id, const QByteArray &encodedResult)
{
    Reply reply;
    reply.id = id;
    reply.result = encodedResult;
    return reply;
}

Reply Reply::success(qint64 id, const QCborValue &result)
{
    return success(id, result.toCbor());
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

QByteArray encodeRequest(const Request &request)
{
    return encodeRequest(request.id, request.op, QCborValue(request.args).toCbor());
}

QByteArray encodeRequest(qint64 id, const QString &op, const QByteArray &encodedArgs)
{
    QByteArray bytes;
    wire::CborWriter out(bytes);
    out.map(3);
    out.key("id");
    out.integer(id);
    out.key("op");
    out.text(op);
    out.key("args");
    out.raw(encodedArgs);
    return bytes;
}

bool decodeRequest(const QByteArray &payload, Request &out, QString &error)
{
    out = Request();
    error.clear();
    const QCborMap map = parseMap(payload, error);
    if (!error.isEmpty() || !readId(map, out.id, error))
        return false;
    const QCborValue op = map.value(QLatin1StringView("op"));
    if (!op.isString()) {
        error = QStringLiteral("消息缺少操作名");
        return false;
    }
    out.op = op.toString();
    const QCborValue args = map.value(QLatin1StringView("args"));
    if (args.isMap()) {
        out.args = args.toMap();
    } else if (!args.isUndefined() && !args.isNull()) {
        error = QStringLiteral("参数应为映射");
        return false;
    }
    return true;
}

QByteArray successReplyHead(const Reply &reply)
{
    // A map of two: the id, then the result as it was encoded.
    static const QByteArray idKey = QCborValue(QStringLiteral("id")).toCbor();
    static const QByteArray resultKey = QCborValue(QStringLiteral("result")).toCbor();
    return QByteArray(1, char(0xA2)) + idKey + QCborValue(reply.id).toCbor() + resultKey;
}

const QByteArray &successReplyResult(const Reply &reply)
{
    static const QByteArray null = QCborValue(QCborValue::Null).toCbor();
    return reply.result.isEmpty() ? null : reply.result;
}

QByteArray encodeReply(const Reply &reply)
{
    if (reply.ok)
        return successReplyHead(reply) + successReplyResult(reply);
    QCborMap error;
    error.insert(QLatin1StringView("kind"), reply.errorKind);
    error.insert(QLatin1StringView("message"), reply.errorMessage);
    QCborMap map;
    map.insert(QLatin1StringView("id"), reply.id);
    map.insert(QLatin1StringView("error"), error);
    return map.toCborValue().toCbor();
}

namespace {

QString readText(QCborStreamReader &reader)
{
    QString result;
    auto chunk = reader.readString();
    while (chunk.status == QCborStreamReader::Ok) {
        result += chunk.data;
        chunk = reader.readString();
    }
    return result;
}

[[noreturn]] void malformedReply(QCborStreamReader &reader, const QString &what)
{
    throw ProtocolError(reader.lastError() != QCborError::NoError ? reader.lastError().toString() : what);
}

} // namespace

Reply decodeReply(QByteArray payload)
{
    Reply reply;
    bool haveId = false;
    bool haveOutcome = false;
    qint64 resultToEnd = -1;   // where a result that runs to the end of the payload starts
    {
        // Read as a stream: the result is only located here, and decoded by whoever knows its type.
        QCborStreamReader reader(payload);
        if (!reader.isMap())
            malformedReply(reader, QStringLiteral("应答应为映射"));
        const quint64 members = reader.isLengthKnown() ? reader.length() : 0;
        if (!reader.enterContainer())
            malformedReply(reader, QStringLiteral("应答应为映射"));
        for (quint64 member = 1; reader.hasNext(); ++member) {
            if (!reader.isString())
                malformedReply(reader, QStringLiteral("应答的键应为文本"));
            const QString key = readText(reader);
            if (key == QLatin1String("id") && reader.isUnsignedInteger()) {
                reply.id = qint64(qMin<quint64>(reader.toUnsignedInteger(), quint64(std::numeric_limits<qint64>::max())));
                haveId = true;
                reader.next();
            } else if (key == QLatin1String("result")) {
                const qint64 start = reader.currentOffset();
                if (haveId && member == members) {
                    // The last member (as this server writes it): the result runs to the end,
                    // and its reader checks that it ends there, so a large one is not read twice.
                    resultToEnd = start;
                    break;
                }
                if (!reader.next(1024))
                    malformedReply(reader, QStringLiteral("结果嵌套过深"));
                reply.result = payload.mid(start, reader.currentOffset() - start);
                haveOutcome = true;
            } else if (key == QLatin1String("error")) {
                const QCborValue failure = QCborValue::fromCbor(reader);
                if (reader.lastError() != QCborError::NoError || !failure.isMap())
                    malformedReply(reader, QStringLiteral("错误应为映射"));
                reply.ok = false;
                reply.errorKind = wire::member<QString>(failure.toMap(), "kind");
                reply.errorMessage = wire::member<QString>(failure.toMap(), "message");
                haveOutcome = true;
            } else if (!reader.next(1024)) {
                malformedReply(reader, QStringLiteral("嵌套过深"));
            }
        }
        if (resultToEnd < 0) {
            if (reader.lastError() != QCborError::NoError || !reader.leaveContainer())
                malformedReply(reader, QStringLiteral("应答不完整"));
            if (reader.currentOffset() != payload.size())
                throw ProtocolError(QStringLiteral("应答之后有多余的字节"));
        }
    }
    if (resultToEnd >= 0) {
        // The reader has let go of the bytes, so a payload that is ours alone is cut, not copied.
        payload.remove(0, resultToEnd);
        reply.result = std::move(payload);
        return reply;
    }
    if (!haveId)
        throw ProtocolError(QStringLiteral("应答缺少请求编号"));
    if (!haveOutcome)
        throw ProtocolError(QStringLiteral("应答既无结果也无错误"));
    return reply;
}

QCborValue parseResult(const QByteArray &encodedResult)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(encodedResult, &error);
    if (error.error != QCborError::NoError)
        throw ProtocolError(error.errorString());
    if (error.offset != encodedResult.size())
        throw ProtocolError(QStringLiteral("结果之后有多余的字节"));
    return value;
}

QCborMap helloArgs()
{
    QCborMap args;
    args.insert(QLatin1StringView("protocol"), QLatin1StringView(ProtocolName));
    args.insert(QLatin1StringView("version"), ProtocolVersion);
    return args;
}

bool acceptHello(const Request &request, QString &error)
{
    if (request.op != QLatin1String(Op::Hello)
        || request.args.value(QLatin1StringView("protocol")).toString() != QLatin1String(ProtocolName)) {
        error = QStringLiteral("连接的对方不是岚木服务器的客户端");
        return false;
    }
    const QCborValue version = request.args.value(QLatin1StringView("version"));
    if (!version.isInteger() || version.toInteger() != ProtocolVersion) {
        error = QStringLiteral("客户端的协议版本 %1 与服务器的版本 %2 不一致")
                    .arg(version.isInteger() ? QString::number(version.toInteger()) : QStringLiteral("?"))
                    .arg(ProtocolVersion);
        return false;
    }
    return true;
}

} // namespace lm::remote
