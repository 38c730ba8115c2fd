// Writes one framed request per operation, built from the test samples, as the fuzzer's
// starting corpus: random bytes alone rarely find their way into a well-formed CBOR map.
#include "../tests/SampleMessages.h"

#include "platform/remote/FrameCodec.h"
#include "platform/remote/Messages.h"
#include "platform/remote/RowSetStream.h"
#include "platform/remote/WireFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace lm::remote;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Exactly one argument, the output directory, is accepted; anything else prints the usage and
    // exits with 2, which stays distinct from the 1 returned when a file cannot be written.
    if (argc != 2) {
        qWarning("usage: lm_remote_fuzz_seeds DIR");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // mkpath also creates missing parents, and its result is not checked: if it fails, the first
    // open below fails and main returns 1.
    QDir().mkpath(dir.path());
    using wire::mapOf;
    using wire::member;
    using wire::toCbor;
    // Each entry pairs an op name, which is also used as the seed's file name, with the CBOR
    // arguments for that op; ListAccountSets carries an empty payload.
    const QList<std::pair<const char *, QByteArray>> requests = {
        {Op::Hello, helloArgs()},
        {Op::Fetch, toCbor(samples::fetchRequest())},
        {Op::FetchMore, mapOf(member("cursor", qint64(7)), member("packetSize", 50))},
        {Op::CloseCursor, mapOf(member("cursor", qint64(7)))},
        {Op::Apply, toCbor(samples::delta())},
        {Op::Execute, toCbor(samples::executeRequest())},
        {Op::Batch, mapOf(member("steps", samples::batchSteps()))},
        {Op::Call, mapOf(member("method", QStringLiteral("ConnectAct")), member("args", samples::callArgs()))},
        {Op::Login, mapOf(member("user", QStringLiteral("SYS")), member("password", QString()))},
        {Op::ListAccountSets, {}},
        {Op::CreateAccountSet, toCbor(samples::accountSets().at(0))},
        {Op::BackupChunk, mapOf(member("offset", qint64(0)), member("maxBytes", 1024))},
        {Op::RestoreChunk, mapOf(member("bytes", QByteArray("SQLite format 3")))},
        {Op::AuthorizeAdministrator, mapOf(member("password", QStringLiteral("管理员")))},
    };
    // Ids count up from 1, so each request seed carries its own id.
    qint64 id = 1;
    for (const auto &[op, args] : requests) {
        QFile file(dir.filePath(QString::fromLatin1(op)));
        // A request seed is the encoded request wrapped by encodeFrame; the first failed open or
        // write ends the run with 1 and leaves the files already written in place.
        if (!file.open(QIODevice::WriteOnly) || file.write(encodeFrame(encodeRequest({id++, QString::fromLatin1(op), args}))) < 0)
            return 1;
    }
    // Replies with fetched rows and with a login, as a client reads them.
    const QList<std::pair<const char *, QByteArray>> replies = {
        {"fetchReply", wire::encodeFetchPacket(samples::fetchPacket())},
        {"loginReply", toCbor(samples::loginResult())},
    };
    for (const auto &[name, result] : replies) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        // Both reply seeds are successes with id 2, and unlike the request seeds they are not
        // passed through encodeFrame here.
        if (!file.open(QIODevice::WriteOnly) || file.write(encodeReply(Reply::success(2, result))) < 0)
            return 1;
    }
    return 0;
}
