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
    if (argc != 2) {
        qWarning("usage: lm_remote_fuzz_seeds DIR");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(dir.path());
    const auto arg = [](const char *key, const QCborValue &value) { return QCborMap{{QLatin1StringView(key), value}}; };
    const QList<std::pair<const char *, QCborMap>> requests = {
        {Op::Hello, helloArgs()},
        {Op::Fetch, wire::encode(samples::fetchRequest()).toMap()},
        {Op::Apply, wire::encode(samples::delta()).toMap()},
        {Op::Execute, wire::encode(samples::executeRequest()).toMap()},
        {Op::Batch, arg("steps", wire::encode(samples::batchSteps()))},
        {Op::Call, QCborMap{{QStringLiteral("method"), QStringLiteral("ConnectAct")}, {QStringLiteral("args"), wire::encode(samples::callArgs())}}},
        {Op::ListAccountSets, {}},
        {Op::CreateAccountSet, wire::encode(samples::accountSets().at(0)).toMap()},
        {Op::BackupChunk, QCborMap{{QStringLiteral("offset"), 0}, {QStringLiteral("maxBytes"), 1024}}},
        {Op::RestoreChunk, arg("bytes", QByteArray("SQLite format 3"))},
    };
    qint64 id = 1;
    for (const auto &[op, args] : requests) {
        Request request{id++, QString::fromLatin1(op), args};
        QFile file(dir.filePath(QString::fromLatin1(op)));
        if (!file.open(QIODevice::WriteOnly) || file.write(encodeFrame(encodeRequest(request))) < 0)
            return 1;
    }
    // A reply with fetched rows, as a client reads it.
    QFile reply(dir.filePath(QStringLiteral("fetchReply")));
    if (!reply.open(QIODevice::WriteOnly) || reply.write(encodeReply(Reply::success(2, wire::encodeRowSet(samples::rowSet())))) < 0)
        return 1;
    return 0;
}
