#include "server/modules/AccountSetTransfers.h"

#include "server/engine/SqlEngine.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetPaths.h"

#include <QFile>
#include <QFileInfo>

namespace lm::server {

namespace Messages = AccountSetMessages;

namespace {
// Keeps one reply of a backup read within what a frame can carry.
constexpr int kMaxChunk = 4 * 1024 * 1024;
} // namespace

BackupSnapshot::BackupSnapshot(const AccountSetPaths &paths, const QString &code)
{
    if (!AccountSetPaths::isPlainFolderName(code))
        throw DataError(Messages::withCause(Messages::BackupFailed, Messages::CodeNotFolderName));
    const QString database = paths.accountSetDatabase(code);
    if (!QFileInfo::exists(database))
        throw DataError(Messages::withCause(Messages::BackupFailed, Messages::unknownCode(code)));
    if (!m_dir.isValid())
        throw DataError(Messages::withCause(Messages::BackupFailed, m_dir.errorString()));
    m_file = m_dir.filePath(QStringLiteral("LmData.mdb"));
    try {
        openSqlite(database)->backupTo(m_file);
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::BackupFailed, e.message()));
    }
    m_size = QFileInfo(m_file).size();
}

QByteArray BackupSnapshot::read(qint64 offset, int maxBytes) const
{
    QFile file(m_file);
    if (offset < 0 || maxBytes < 0 || !file.open(QIODevice::ReadOnly) || !file.seek(offset))
        throw DataError(Messages::withCause(Messages::BackupFailed, file.errorString()));
    return file.read(qMin(maxBytes, kMaxChunk));
}

RestoreUpload::RestoreUpload(const AccountSetPaths &paths)
    : m_file(paths.dataDir() + QStringLiteral("/.restore-XXXXXX.mdb"))
{
    if (!m_file.open())
        throw DataError(Messages::withCause(Messages::RestoreFailed, m_file.errorString()));
}

void RestoreUpload::append(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
        throw DataError(Messages::withCause(Messages::RestoreFailed, m_file.errorString()));
}

QString RestoreUpload::finish()
{
    m_file.close();
    return m_file.fileName();
}

} // namespace lm::server
