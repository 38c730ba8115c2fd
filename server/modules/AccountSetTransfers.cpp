/*
 * Handles the file side of backups and restores inside the server's working folder under the data
 * folder. BackupSnapshot checks the code, the free space and the integrity of a copy made by
 * Databases, then serves it by offset. RestoreUpload appends a client's bytes to a new owner-only
 * file, refuses growth past its limit or the free disk space, and hands the closed file's path to
 * the caller. Both keep their files in a QTemporaryDir member, so the folder is removed when the
 * object goes. requireFreeSpace and its margin guard both paths, and clearWorkFolder clears
 * leftovers at startup.
 */
#include "server/modules/AccountSetTransfers.h"

#include "platform/remote/Protocol.h"
#include "server/engine/SqlEngine.h"
#include "server/modules/AccountSetCheck.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetPaths.h"
#include "server/modules/Databases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

namespace lm::server {

namespace Messages = AccountSetMessages;

namespace {

QString dataSize(qint64 bytes)
{
    // Formats sizes with the C locale in base-1024 units and one decimal, whatever the server's
    // language.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The working folder, made when missing; the operation's refusal when it cannot be.
QString workDir(const AccountSetPaths &paths, const QString &failure)
{
    const QString dir = paths.workDir();
    if (!QDir().mkpath(dir))
        throw DataError(Messages::withCause(failure, QStringLiteral("无法创建文件夹 %1").arg(dir)));
    return dir;
}

// Why writing bytes more to file failed: a full disk says so, whatever the system's text.
QString writeFailure(const QFile &file, qint64 bytes)
{
    // Looks at the disk that holds the file's folder. When the storage cannot be read, the
    // system's own error text is returned as it is.
    const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() < bytes)
        return QStringLiteral("磁盘已满（%1）").arg(file.errorString());
    return file.errorString();
}

} // namespace

void clearWorkFolder(const AccountSetPaths &paths)
{
    QDir(paths.workDir()).removeRecursively();
    QDir data(paths.dataDir());
    for (const QString &name : data.entryList({QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden))
        QDir(data.filePath(name)).removeRecursively();
    for (const QString &name : data.entryList({QStringLiteral(".restore-*.mdb*")}, QDir::Files | QDir::Hidden))
        data.remove(name);
}

void requireFreeSpace(const QString &folder, qint64 bytes)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady())
        return;   // nothing known to go by; writing reports a full disk itself
    // For example, a 100 MiB snapshot needs 164 MiB free with the 64 MiB margin, and a request of
    // zero bytes still demands the margin itself.
    const qint64 needed = bytes + DiskSpaceMargin;
    const qint64 available = storage.bytesAvailable();
    if (available < needed)
        throw DataError(Messages::diskSpaceLow(dataSize(needed), dataSize(available)));
}

// The working folder is made while the members are built, so a failure there throws before any
// check below runs. QTemporaryDir replaces XXXXXX with a unique suffix.
BackupSnapshot::BackupSnapshot(const AccountSetPaths &paths, const QString &code, const Databases &databases)
    : m_dir(workDir(paths, Messages::BackupFailed) + QStringLiteral("/backup-XXXXXX"))
{
    if (!AccountSetPaths::isPlainFolderName(code))
        throw DataError(Messages::withCause(Messages::BackupFailed, Messages::CodeNotFolderName));
    if (!databases.accountSetExists(code))
        throw DataError(Messages::withCause(Messages::BackupFailed, Messages::unknownCode(code)));
    if (!m_dir.isValid())
        throw DataError(Messages::withCause(Messages::BackupFailed, m_dir.errorString()));
    m_file = m_dir.filePath(QStringLiteral("LmData.mdb"));
    try {
        // Free space is checked against the set's current size before the copy is written.
        requireFreeSpace(m_dir.path(), databases.accountSetBytes(code));
        databases.backupAccountSet(code, m_file);
        OpenOptions readOnly;
        readOnly.readOnly = true;
        // The copy is opened read-only just for this check, and the connection is released at the
        // end of this statement.
        const QString problems = integrityProblems(*databases.open(m_file, readOnly));
        if (!problems.isEmpty())
            throw DataError(Messages::damagedDatabase(problems));
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::BackupFailed, e.message()));
    }
    // The size is taken from the file as written, after it has passed the check.
    m_size = QFileInfo(m_file).size();
}

QByteArray BackupSnapshot::read(qint64 offset, int maxBytes) const
{
    // The file is opened afresh on each call, so pieces can be read at any offset and nothing
    // stays open between calls.
    QFile file(m_file);
    if (offset < 0 || maxBytes < 0 || !file.open(QIODevice::ReadOnly) || !file.seek(offset))
        throw DataError(Messages::withCause(Messages::BackupFailed, file.errorString()));
    // maxBytes is capped at the protocol's MaxChunkBytes, and a read at or past the end returns an
    // empty array.
    const QByteArray bytes = file.read(qMin(maxBytes, lm::remote::MaxChunkBytes));
    // A short piece tells the client the snapshot ends there: a failed read must not.
    if (file.error() != QFileDevice::NoError)
        throw DataError(Messages::withCause(Messages::BackupFailed, file.errorString()));
    return bytes;
}

RestoreUpload::RestoreUpload(const AccountSetPaths &paths, qint64 maxBytes)
    : m_dataDir(paths.dataDir())
    , m_maxBytes(maxBytes)
    , m_dir(workDir(paths, Messages::RestoreFailed) + QStringLiteral("/restore-XXXXXX"))
{
    try {
        // Even with zero bytes requested, the margin's worth of free space must be available
        // before anything is uploaded.
        requireFreeSpace(m_dataDir, 0);
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::RestoreFailed, e.message()));
    }
    if (!m_dir.isValid())
        throw DataError(Messages::withCause(Messages::RestoreFailed, m_dir.errorString()));
    m_file.setFileName(m_dir.filePath(QStringLiteral("LmData.mdb")));
    // NewOnly refuses a file that already exists, and the permissions leave the upload to its
    // owner alone.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw DataError(Messages::withCause(Messages::RestoreFailed, m_file.errorString()));
}

void RestoreUpload::append(const QByteArray &bytes)
{
    // Once an upload is refused, every later call fails with the same message.
    if (!m_refusal.isEmpty())
        throw DataError(m_refusal);
    // For example, with 4 GiB allowed and 4 GiB minus 10 bytes already received, a 20-byte piece
    // is refused and the whole upload is discarded.
    if (m_size + bytes.size() > m_maxBytes)
        discard(Messages::uploadTooLarge(dataSize(m_maxBytes)));
    try {
        requireFreeSpace(m_dataDir, bytes.size());
    } catch (const DataError &e) {
        discard(e.message());
    }
    // A short write or a failed flush also discards the upload. m_size grows only after the bytes
    // have been written and flushed.
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        discard(writeFailure(m_file, bytes.size()));
    m_size += bytes.size();
}

QString RestoreUpload::finish()
{
    if (!m_refusal.isEmpty())
        throw DataError(m_refusal);
    // The file is closed so its bytes are complete on disk before the caller opens the path, and
    // it stays inside m_dir.
    m_file.close();
    return m_file.fileName();
}

void RestoreUpload::discard(const QString &cause)
{
    // The partial file is removed at once, while its folder goes with the object.
    m_file.remove();
    m_refusal = Messages::withCause(Messages::RestoreFailed, cause);
    throw DataError(m_refusal);
}

} // namespace lm::server
