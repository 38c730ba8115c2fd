/*
 * Moves account-set backups between the server and local files in chunks of at most
 * DefaultChunkBytes. backupToFile gets the snapshot size from beginBackup and pulls chunks by
 * offset into a QSaveFile. It calls endBackup on each path out of the loop, and the file becomes
 * visible only on commit. uploadBackup streams a local file after beginRestore, and
 * restoreFromFile adds finishRestore. An optional TransferProgress is asked before the first chunk
 * and after each one, and can stop either transfer.
 */
#include "client/data/AccountSetTransfer.h"

#include "client/data/FileWriteFailure.h"
#include "platform/remote/Protocol.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lm::client {

using remote::DefaultChunkBytes;

namespace {

bool goOn(const TransferProgress &progress, qint64 done, qint64 total)
{
    // An empty callback never stops the transfer.
    return !progress || progress(done, total);
}

[[noreturn]] void cannotWrite(const QString &filePath, const QFileDevice &file)
{
    throw DataError(QStringLiteral("无法写入文件 %1：%2").arg(filePath, writeFailureReason(file)));
}

// Writes the whole chunk. A write the system cut short (the disk filled up, the file reached
// its size limit) is followed by one that fails and says why.
void writeAll(QSaveFile &file, const QString &filePath, const QByteArray &chunk)
{
    qint64 written = 0;
    while (written < chunk.size()) {
        const qint64 n = file.write(chunk.constData() + written, chunk.size() - written);
        // A zero or negative count ends the loop with an error instead of retrying forever.
        if (n <= 0)
            cannotWrite(filePath, file);
        written += n;
    }
}

} // namespace

bool backupToFile(remote::AccountSetService &service, const QString &code, const QString &filePath,
                  const TransferProgress &progress)
{
    if (QFileInfo::exists(filePath))
        throw DataError(QStringLiteral("文件 %1 已存在").arg(filePath));
    QSaveFile file(filePath);
    // Unbuffered: a failing write reports its cause at once; the chunks are large anyway.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        cannotWrite(filePath, file);

    const qint64 size = service.beginBackup(code);
    bool complete = true;
    try {
        qint64 offset = 0;
        complete = goOn(progress, 0, size);
        while (complete && offset < size) {
            const QByteArray chunk = service.backupChunk(offset, int(qMin<qint64>(DefaultChunkBytes, size - offset)));
            // An empty chunk before `size` is reached means the stream ended early. Without this
            // check the loop would request the same offset again and again.
            if (chunk.isEmpty())
                throw DataError(QStringLiteral("备份数据在 %1 字节处中断（应有 %2 字节）").arg(offset).arg(size));
            writeAll(file, filePath, chunk);
            offset += chunk.size();
            complete = goOn(progress, offset, size);
        }
    } catch (...) {
        // endBackup still runs on failure, but its own error is dropped so that the rethrow
        // reports the original one.
        try {
            service.endBackup();
        } catch (const DataError &) {
            // The first failure is the one to report.
        }
        throw;
    }
    service.endBackup();
    if (!complete) {
        // Discards the temporary file, so a stopped backup leaves nothing at filePath.
        file.cancelWriting();
        return false;
    }
    // A file that appeared meanwhile is not replaced either.
    if (QFileInfo::exists(filePath)) {
        file.cancelWriting();
        throw DataError(QStringLiteral("文件 %1 已存在").arg(filePath));
    }
    if (!file.commit())
        cannotWrite(filePath, file);
    return true;
}

bool uploadBackup(remote::AccountSetService &service, const QString &filePath, const remote::AccountSetInfo &target,
                  const TransferProgress &progress)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法读取文件 %1：%2").arg(filePath, file.errorString()));
    service.beginRestore(target);
    const qint64 size = file.size();
    qint64 sent = 0;
    if (!goOn(progress, sent, size))
        return false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(DefaultChunkBytes);
        if (chunk.isEmpty())
            throw DataError(QStringLiteral("无法读取文件 %1：%2").arg(filePath, file.errorString()));
        service.restoreChunk(chunk);
        sent += chunk.size();
        if (!goOn(progress, sent, size))
            return false;
    }
    return true;
}

void restoreFromFile(remote::AccountSetService &service, const QString &filePath, const remote::AccountSetInfo &target)
{
    // No progress callback is passed, so the upload always runs to the end before finishRestore.
    uploadBackup(service, filePath, target);
    service.finishRestore();
}

} // namespace lm::client
