#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace lm::server {

// Only one copy of a program file serves at a time: the newest. A lock file, named after the
// program's path and kept in the user's runtime folder, records the serving copy's process.
// A copy started from another folder has its own lock and is left alone.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &programPath);
    ~SingleInstance();

    // Ends the copy holding the lock, if it is this same program file, and takes the lock.
    // The older copy is asked to close (SIGTERM, so it finishes the call in hand and closes
    // its connections) and is killed only if it has not ended after `graceMs`.
    // Returns false with a message when the lock cannot be had.
    bool claim(QString &error, int graceMs = 5000);

    QString lockFilePath() const;
    // The program file a process runs, as the system reports it; empty when it has ended.
    static QString programOf(qint64 pid);

private:
    QString m_programPath;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace lm::server
