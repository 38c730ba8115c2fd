// libFuzzer entry: feeds arbitrary bytes through everything the server does with what a
// client sends before a session sees it (framing, envelope, argument decoding), against a
// session that accepts every call, and through the client's reading of replies and fetched
// rows. Crashes, hangs and sanitizer reports are the findings.
#include "platform/remote/ChangeSetStream.h"
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/ServiceDispatcher.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace lm;
using namespace lm::remote;

class AcceptingService : public RemoteService
{
public:
    RowSet fetch(const FetchRequest &) override { return {}; }
    ApplyResult apply(const Delta &) override { return {}; }
    qint64 execute(const ExecuteRequest &) override { return 0; }
    BatchResult batch(const QList<BatchStep> &) override { return {}; }
    QVariant call(Module, const QString &, const QVariantList &args) override { return args; }
    QList<AccountSetInfo> listAccountSets() override { return {}; }
    void createAccountSet(const AccountSetInfo &) override {}
    void renameAccountSet(const QString &, const QString &) override {}
    void deleteAccountSet(const QString &) override {}
    qint64 beginBackup(const QString &) override { return 0; }
    QByteArray backupChunk(qint64, int) override { return {}; }
    void endBackup() override {}
    void beginRestore(const AccountSetInfo &) override {}
    void restoreChunk(const QByteArray &) override {}
    void finishRestore() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    // The whole input as one message, and the input as a stream of frames.
    AcceptingService service;
    Request request;
    QString error;
    serveDirect(service, bytes);
    if (decodeRequest(bytes, request, error))
        encodeReply(serve(service, request));
    // What a client does with a reply: locate the result, then read it as rows or as the
    // result of a save.
    try {
        const Reply reply = decodeReply(bytes);
        wire::decodeRowSet(reply.result);
    } catch (const ProtocolError &) {
    }
    wire::readBatchResult(bytes);
    wire::readApplyResult(bytes);
    try {
        wire::decodeRowSet(bytes);
    } catch (const ProtocolError &) {
    }

    FrameReader reader(MaxRequestBytes);
    reader.append(bytes);
    try {
        QByteArray payload;
        while (reader.next(payload)) {
            if (decodeRequest(payload, request, error))
                encodeReply(serve(service, request));
        }
    } catch (const ProtocolError &) {
    }
    return 0;
}
