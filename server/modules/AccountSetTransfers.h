#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace lm::server {

class AccountSetPaths;

// A consistent copy of one account set taken at once, then read by the client in pieces.
class BackupSnapshot
{
public:
    BackupSnapshot(const AccountSetPaths &paths, const QString &code);

    qint64 size() const { return m_size; }
    QByteArray read(qint64 offset, int maxBytes) const;

private:
    QTemporaryDir m_dir;
    QString m_file;
    qint64 m_size = 0;
};

// The bytes of a backup the client sends to restore, gathered in a temporary file inside the
// data folder, so that the finished file moves into place without another copy.
class RestoreUpload
{
public:
    explicit RestoreUpload(const AccountSetPaths &paths);

    void append(const QByteArray &bytes);
    // Closes the file and returns its path for checking and moving.
    QString finish();

private:
    QTemporaryFile m_file;
};

} // namespace lm::server
