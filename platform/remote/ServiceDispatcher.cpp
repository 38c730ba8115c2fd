/*
 * Routes a decoded request to the session. handlers() maps each operation name to a function that
 * reads the CBOR arguments, calls the session's data or account-set service and returns the CBOR
 * result. dispatch() looks up the handler and turns each exception into a failure reply of the
 * matching kind. serve() also tells the session of every failure. Fetch and FetchMore use the data
 * service's EncodedFetch side when it has one, so rows reach the wire without being built as Rows.
 */
#include "platform/remote/ServiceDispatcher.h"

#include "platform/remote/EncodedFetch.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/WireFormat.h"

#include <QHash>

namespace lm::remote {

namespace {

using wire::fromCbor;
using wire::member;
using wire::readArgs;
using wire::toCbor;

using Handler = QByteArray (*)(ServedSession &, const QByteArray &);

const QByteArray &null()
{
    // Operations that return nothing answer with this one preencoded byte, built once and shared.
    static const QByteArray bytes(1, char(0xF6));
    return bytes;
}

QString requiredText(const char *key, const QString &text)
{
    // An empty or absent text argument is refused through wire::fail, like other malformed
    // arguments.
    if (text.isEmpty())
        wire::fail(QStringLiteral("缺少参数 %1").arg(QLatin1StringView(key)));
    return text;
}

// A cursor names an open fetch of this session; 0 is "complete" and never names one.
qint64 cursorArg(const QByteArray &args, int *packetSize = nullptr)
{
    qint64 cursor = 0;
    int packet = -1;
    readArgs(args, member("cursor", cursor), member("packetSize", packet));
    // A missing cursor stays 0 and is refused, and so is a negative one. A missing packetSize
    // stays -1.
    if (cursor <= 0)
        wire::fail(QStringLiteral("缺少参数 cursor"));
    if (packetSize)
        *packetSize = packet;
    return cursor;
}

const QHash<QString, Handler> &handlers()
{
    // Built on first use as a function-local static. Every lambda is captureless, so it converts
    // to the plain Handler pointer type.
    static const QHash<QString, Handler> table{
        // ---- DataService
        {QLatin1String(Op::Fetch), [](ServedSession &s, const QByteArray &a) {
             const FetchRequest request = fromCbor<FetchRequest>(a);
             // A data service that also implements EncodedFetch writes the packet's CBOR itself.
             // Otherwise the returned FetchPacket is encoded here.
             if (auto *direct = dynamic_cast<EncodedFetch *>(&s.data()))
                 return direct->fetchEncoded(request);
             return wire::encodeFetchPacket(s.data().fetch(request));
         }},
        {QLatin1String(Op::FetchMore), [](ServedSession &s, const QByteArray &a) {
             int packetSize = -1;
             const qint64 cursor = cursorArg(a, &packetSize);
             if (auto *direct = dynamic_cast<EncodedFetch *>(&s.data()))
                 return direct->fetchMoreEncoded(cursor, packetSize);
             return wire::encodeFetchPacket(s.data().fetchMore(cursor, packetSize));
         }},
        {QLatin1String(Op::CloseCursor), [](ServedSession &s, const QByteArray &a) {
             s.data().closeCursor(cursorArg(a));
             return null();
         }},
        {QLatin1String(Op::Apply), [](ServedSession &s, const QByteArray &a) {
             // Results go out through toCbor; calls without a result answer with null().
             return toCbor(s.data().apply(fromCbor<Delta>(a)));
         }},
        {QLatin1String(Op::Execute), [](ServedSession &s, const QByteArray &a) {
             return toCbor(s.data().execute(fromCbor<ExecuteRequest>(a)));
         }},
        {QLatin1String(Op::Batch), [](ServedSession &s, const QByteArray &a) {
             QList<BatchStep> steps;
             readArgs(a, member("steps", steps));
             return toCbor(s.data().batch(steps));
         }},
        {QLatin1String(Op::Call), [](ServedSession &s, const QByteArray &a) {
             Module module = Module::Datas;
             QString method;
             QVariantList args;
             readArgs(a, member("module", module), member("method", method), member("args", args));
             // The method name must not be empty; the module defaults to Datas when absent.
             return toCbor(s.data().call(module, requiredText("method", method), args));
         }},
        {QLatin1String(Op::Login), [](ServedSession &s, const QByteArray &a) {
             QString user;
             QString password;
             readArgs(a, member("user", user), member("password", password));
             return toCbor(s.data().login(user, password));
         }},
        // ---- AccountSetService
        {QLatin1String(Op::ListAccountSets), [](ServedSession &s, const QByteArray &) {
             return toCbor(s.accountSets().listAccountSets());
         }},
        {QLatin1String(Op::CreateAccountSet), [](ServedSession &s, const QByteArray &a) {
             s.accountSets().createAccountSet(fromCbor<AccountSetInfo>(a));
             return null();
         }},
        {QLatin1String(Op::RenameAccountSet), [](ServedSession &s, const QByteArray &a) {
             QString code;
             QString name;
             readArgs(a, member("code", code), member("name", name));
             s.accountSets().renameAccountSet(code, name);
             return null();
         }},
        {QLatin1String(Op::DeleteAccountSet), [](ServedSession &s, const QByteArray &a) {
             QString code;
             readArgs(a, member("code", code));
             s.accountSets().deleteAccountSet(code);
             return null();
         }},
        {QLatin1String(Op::BeginBackup), [](ServedSession &s, const QByteArray &a) {
             QString code;
             readArgs(a, member("code", code));
             return toCbor(s.accountSets().beginBackup(code));
         }},
        {QLatin1String(Op::BackupChunk), [](ServedSession &s, const QByteArray &a) {
             qint64 offset = 0;
             qint64 maxBytes = DefaultChunkBytes;
             readArgs(a, member("offset", offset), member("maxBytes", maxBytes));
             // Checked before the narrowing to int: offset at least 0 and maxBytes from 1 to
             // MaxChunkBytes, with DefaultChunkBytes when absent. For example, maxBytes 0 or
             // offset -1 is a protocol error.
             if (offset < 0 || maxBytes < 1 || maxBytes > MaxChunkBytes)
                 wire::fail(QStringLiteral("备份分块的位置或大小超出范围"));
             return toCbor(s.accountSets().backupChunk(offset, int(maxBytes)));
         }},
        {QLatin1String(Op::EndBackup), [](ServedSession &s, const QByteArray &) {
             s.accountSets().endBackup();
             return null();
         }},
        {QLatin1String(Op::BeginRestore), [](ServedSession &s, const QByteArray &a) {
             s.accountSets().beginRestore(fromCbor<AccountSetInfo>(a));
             return null();
         }},
        {QLatin1String(Op::RestoreChunk), [](ServedSession &s, const QByteArray &a) {
             QByteArray bytes;
             readArgs(a, member("bytes", bytes));
             s.accountSets().restoreChunk(bytes);
             return null();
         }},
        {QLatin1String(Op::FinishRestore), [](ServedSession &s, const QByteArray &) {
             s.accountSets().finishRestore();
             return null();
         }},
        {QLatin1String(Op::AuthorizeAdministrator), [](ServedSession &s, const QByteArray &a) {
             QString password;
             readArgs(a, member("password", password));
             s.accountSets().authorizeAdministrator(password);
             return null();
         }},
    };
    return table;
}

Reply dispatch(ServedSession &session, const Request &request)
{
    const qint64 id = request.id;
    // An unknown op gives a null handler, which is answered as a protocol error without calling
    // the session.
    const Handler handler = handlers().value(request.op);
    if (!handler)
        return Reply::failure(id, QLatin1String(ErrorKind::Protocol), QStringLiteral("未知的操作 %1").arg(request.op));
    // A refusal by the session is a data error, a malformed argument a protocol error.
    try {
        return Reply::success(id, handler(session, request.args));
    } catch (const ProtocolError &e) {
        return Reply::failure(id, QLatin1String(ErrorKind::Protocol),
                              QStringLiteral("请求格式错误（%1）：%2").arg(request.op, e.message()));
    } catch (const SessionClosed &e) {
        Reply reply = Reply::failure(id, QLatin1String(ErrorKind::Data), e.message());
        reply.closeAfter = true;
        return reply;
    } catch (const AdministratorPasswordRequired &e) {
        return Reply::failure(id, QLatin1String(ErrorKind::Admin), e.message());
    } catch (const DataError &e) {
        return Reply::failure(id, QLatin1String(ErrorKind::Data), e.message());
    } catch (const std::exception &e) {
        // Any other std::exception reports its what() text, and anything else a fixed message, so
        // no exception leaves dispatch.
        return Reply::failure(id, QLatin1String(ErrorKind::Data), QString::fromUtf8(e.what()));
    } catch (...) {
        return Reply::failure(id, QLatin1String(ErrorKind::Data), QStringLiteral("服务器内部错误"));
    }
}

} // namespace

Reply serve(ServedSession &session, const Request &request)
{
    Reply reply = dispatch(session, request);
    // Only failures are reported, with the op name and the same message the client receives.
    if (!reply.ok)
        session.callFailed(request.op, reply.errorMessage);
    return reply;
}

} // namespace lm::remote
