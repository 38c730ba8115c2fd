#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace lm::server {

class AccountSetPaths;
class Databases;

// Free space a backup snapshot or a restore upload must leave on the data folder's disk, so
// that the account sets in use can still grow their journals.
inline constexpr qint64 DiskSpaceMargin = 64 * 1024 * 1024;
// The largest backup a restore accepts (4 GiB).
inline constexpr qint64 MaxRestoreBytes = qint64(4) * 1024 * 1024 * 1024;

// Refuses, naming both amounts, when the disk holding folder has less than bytes plus the
// margin available.
void requireFreeSpace(const QString &folder, qint64 bytes);

// Empties the server's working folder (AccountSetPaths::workDir()) of what a server that was
// killed left there: snapshots and uploads nobody will finish. Also removes the hidden
// .backup-* folders and .restore-*.mdb files that versions before the working folder left
// directly in the data folder. Called once as a server starts, before any session.
void clearWorkFolder(const AccountSetPaths &paths);

// A consistent copy of one account set taken at once, in the server's working folder, then
// read by the client in pieces; checked page by page before it is offered, so that a damaged
// account set is reported rather than saved as a backup. code is the folder's own spelling.
class BackupSnapshot
{
public:
    BackupSnapshot(const AccountSetPaths &paths, const QString &code, const Databases &databases);

    qint64 size() const { return m_size; }
    // Up to maxBytes (at most MaxChunkBytes of the protocol) from offset: fewer only at the end.
    QByteArray read(qint64 offset, int maxBytes) const;

private:
    QTemporaryDir m_dir;
    QString m_file;
    qint64 m_size = 0;
};

// The bytes of a backup the client sends to restore, gathered in a folder of its own inside
// the server's working folder (on the data folder's disk, so that the finished file moves
// into place without another copy). The folder and whatever the check of the file left
// beside it go with the upload.
class RestoreUpload
{
public:
    explicit RestoreUpload(const AccountSetPaths &paths, qint64 maxBytes = MaxRestoreBytes);

    // Refuses bytes past maxBytes or past the free disk space: the upload so far is then
    // discarded and every later call refused the same way.
    void append(const QByteArray &bytes);
    // Closes the file and returns its path for checking and moving.
    QString finish();

private:
    [[noreturn]] void discard(const QString &cause);

    QString m_dataDir;
    qint64 m_maxBytes;
    QTemporaryDir m_dir;
    QFile m_file;
    qint64 m_size = 0;
    QString m_refusal;
};

} // namespace lm::server
