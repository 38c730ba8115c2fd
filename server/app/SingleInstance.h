#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace lm::server {

// Only one server serves an install root (one set of books) at a time: the newest. A lock
// file, named after the root and kept in the user's runtime folder, records the serving
// server's process. Servers of other roots have their own locks and run side by side.
class SingleInstance
{
public:
    // A root that exists is known by its canonical path: one root has one lock however it
    // is spelt.
    SingleInstance(const QString &programPath, const QString &installRoot);
    ~SingleInstance();

    // Ends the server holding the lock, if it still runs a program of this one's name (from
    // whatever folder), and takes the lock. The older server is asked to close (SIGTERM, so
    // it finishes the calls in hand and closes its connections) and is killed only if it has
    // not ended after `graceMs`.
    // Returns false with a message when the lock cannot be had.
    bool claim(QString &error, int graceMs = 5000);

    QString lockFilePath() const;
    // The program file a process runs, as the system reports it; empty when it has ended.
    static QString programOf(qint64 pid);

private:
    QString m_programName;
    QString m_installRoot;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace lm::server
