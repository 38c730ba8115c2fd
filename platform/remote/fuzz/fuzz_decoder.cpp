// libFuzzer entry: feeds arbitrary bytes through everything the server does with what a
// client sends before a session sees it (framing, envelope, argument decoding), against a
// session that accepts every call, and through the client's reading of replies, fetched
// rows and the results of saves. Crashes, hangs and sanitizer reports are the findings.
#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/ServiceDispatcher.h"
#include "platform/remote/WireFormat.h"
#include "platform/remote/fuzz/AcceptingSession.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace lm;
using namespace lm::remote;
using fuzz::AcceptingSession;

// What a client does with a result: reads it as the call it answers expects.
template<class T>
void readResult(const QByteArray &bytes)
{
    try {
        wire::fromCbor<T>(bytes);
    } catch (const ProtocolError &) {
    }
}

void serveOne(AcceptingSession &session, const QByteArray &payload)
{
    Request request;
    QString error;
    if (decodeRequest(payload, request, error))
        encodeReply(serve(session, request));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    // The whole input as one message, and the input as a stream of frames.
    AcceptingSession session;
    serveOne(session, bytes);
    try {
        const Reply reply = decodeReply(bytes);
        readResult<FetchPacket>(reply.result);
    } catch (const ProtocolError &) {
    }
    readResult<FetchPacket>(bytes);
    readResult<ApplyResult>(bytes);
    readResult<BatchResult>(bytes);
    readResult<LoginResult>(bytes);
    readResult<QVariant>(bytes);

    FrameReader reader(MaxRequestBytes);
    reader.append(bytes);
    try {
        QByteArray payload;
        while (reader.next(payload))
            serveOne(session, payload);
    } catch (const ProtocolError &) {
    }
    return 0;
}
