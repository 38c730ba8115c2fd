#include "platform/remote/ServiceDispatcher.h"

#include "platform/remote/ChangeSetStream.h"
#include "platform/remote/EncodedFetch.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/WireFormat.h"

#include <QHash>

namespace lm::remote {

namespace {

using wire::decodeAs;
using wire::encode;
using wire::member;

using Handler = QByteArray (*)(RemoteService &, const QCborMap &);

template<class T>
QByteArray cbor(const T &value)
{
    return encode(value).toCbor();
}

const QByteArray &null()
{
    static const QByteArray bytes = QCborValue(QCborValue::Null).toCbor();
    return bytes;
}

QString requiredText(const QCborMap &args, const char *key)
{
    const QString text = member<QString>(args, key);
    if (text.isEmpty())
        wire::fail(QStringLiteral("缺少参数 %1").arg(QLatin1StringView(key)));
    return text;
}

const QHash<QString, Handler> &handlers()
{
    static const QHash<QString, Handler> table{
        {QLatin1String(Op::Fetch), [](RemoteService &s, const QCborMap &a) {
             const FetchRequest request = decodeAs<FetchRequest>(a);
             if (auto *direct = dynamic_cast<EncodedFetch *>(&s))
                 return direct->fetchEncoded(request);
             return wire::encodeRowSet(s.fetch(request));
         }},
        {QLatin1String(Op::Apply), [](RemoteService &s, const QCborMap &a) {
             return wire::toCbor(s.apply(decodeAs<Delta>(a)));
         }},
        {QLatin1String(Op::Execute), [](RemoteService &s, const QCborMap &a) {
             return cbor(s.execute(decodeAs<ExecuteRequest>(a)));
         }},
        {QLatin1String(Op::Batch), [](RemoteService &s, const QCborMap &a) {
             return wire::toCbor(s.batch(member<QList<BatchStep>>(a, "steps")));
         }},
        {QLatin1String(Op::Call), [](RemoteService &s, const QCborMap &a) {
             return cbor(s.call(member<Module>(a, "module", Module::Datas), requiredText(a, "method"),
                                  member<QVariantList>(a, "args")));
         }},
        {QLatin1String(Op::ListAccountSets), [](RemoteService &s, const QCborMap &) {
             return cbor(s.listAccountSets());
         }},
        {QLatin1String(Op::CreateAccountSet), [](RemoteService &s, const QCborMap &a) {
             s.createAccountSet(decodeAs<AccountSetInfo>(a));
             return null();
         }},
        {QLatin1String(Op::RenameAccountSet), [](RemoteService &s, const QCborMap &a) {
             s.renameAccountSet(member<QString>(a, "code"), member<QString>(a, "name"));
             return null();
         }},
        {QLatin1String(Op::DeleteAccountSet), [](RemoteService &s, const QCborMap &a) {
             s.deleteAccountSet(member<QString>(a, "code"));
             return null();
         }},
        {QLatin1String(Op::BeginBackup), [](RemoteService &s, const QCborMap &a) {
             return cbor(s.beginBackup(member<QString>(a, "code")));
         }},
        {QLatin1String(Op::BackupChunk), [](RemoteService &s, const QCborMap &a) {
             const qint64 offset = member<qint64>(a, "offset");
             const qint64 maxBytes = member<qint64>(a, "maxBytes", DefaultChunkBytes);
             if (offset < 0 || maxBytes < 1 || maxBytes > MaxChunkBytes)
                 wire::fail(QStringLiteral("备份分块的位置或大小超出范围"));
             return cbor(s.backupChunk(offset, int(maxBytes)));
         }},
        {QLatin1String(Op::EndBackup), [](RemoteService &s, const QCborMap &) {
             s.endBackup();
             return null();
         }},
        {QLatin1String(Op::BeginRestore), [](RemoteService &s, const QCborMap &a) {
             s.beginRestore(decodeAs<AccountSetInfo>(a));
             return null();
         }},
        {QLatin1String(Op::RestoreChunk), [](RemoteService &s, const QCborMap &a) {
             s.restoreChunk(member<QByteArray>(a, "bytes"));
             return null();
         }},
        {QLatin1String(Op::FinishRestore), [](RemoteService &s, const QCborMap &) {
             s.finishRestore();
             return null();
         }},
    };
    return table;
}

// Runs a call and turns its outcome into a reply: a refusal by the session is a data error, a
// malformed argument a protocol error.
template<class Call>
Reply replyTo(qint64 id, const QString &op, Call call)
{
    try {
        return Reply::success(id, call());
    } catch (const ProtocolError &e) {
        return Reply::failure(id, QLatin1String(ErrorKind::Protocol), QStringLiteral("请求格式错误（%1）：%2").arg(op, e.message()));
    } catch (const DataError &e) {
        return Reply::failure(id, QLatin1String(ErrorKind::Data), e.message());
    } catch (const std::exception &e) {
        return Reply::failure(id, QLatin1String(ErrorKind::Data), QString::fromUtf8(e.what()));
    } catch (...) {
        return Reply::failure(id, QLatin1String(ErrorKind::Data), QStringLiteral("服务器内部错误"));
    }
}

} // namespace

Reply serve(RemoteService &service, const Request &request)
{
    const Handler handler = handlers().value(request.op);
    if (!handler)
        return Reply::failure(request.id, QLatin1String(ErrorKind::Protocol),
                              QStringLiteral("未知的操作 %1").arg(request.op));
    return replyTo(request.id, request.op, [&] { return handler(service, request.args); });
}

std::optional<Reply> serveDirect(RemoteService &service, const QByteArray &payload)
{
    const std::optional<wire::RequestEnvelope> envelope = wire::readRequestEnvelope(payload);
    if (!envelope)
        return std::nullopt;
    if (envelope->op == QLatin1String(Op::Batch)) {
        if (std::optional<QList<BatchStep>> steps = wire::readBatchArgs(envelope->args))
            return replyTo(envelope->id, envelope->op, [&] { return wire::toCbor(service.batch(*steps)); });
    } else if (envelope->op == QLatin1String(Op::Apply)) {
        if (std::optional<Delta> delta = wire::readDelta(envelope->args))
            return replyTo(envelope->id, envelope->op, [&] { return wire::toCbor(service.apply(*delta)); });
    }
    return std::nullopt;
}

} // namespace lm::remote
