#include "server/app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace lm::server {

namespace {

// Waits until `done` holds; false when the time ran out first.
template<class Condition>
bool waitUntil(Condition done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

SingleInstance::SingleInstance(const QString &programPath, const QString &installRoot)
    : m_programName(QFileInfo(programPath).fileName())
    , m_installRoot(QFileInfo(installRoot).canonicalFilePath())
{
    if (m_installRoot.isEmpty())
        m_installRoot = QFileInfo(installRoot).absoluteFilePath();
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockFilePath() const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QByteArray key = QCryptographicHash::hash(m_installRoot.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return dir + QStringLiteral("/LmServer-") + QString::fromLatin1(key) + QStringLiteral(".lock");
}

QString SingleInstance::programOf(qint64 pid)
{
    char target[4096];
    const QByteArray link = "/proc/" + QByteArray::number(pid) + "/exe";
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    if (length <= 0)
        return {};
    QString path = QString::fromLocal8Bit(target, length);
    // A program file replaced while it runs (a rebuild) is still the same program.
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

bool SingleInstance::claim(QString &error, int graceMs)
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    m_lock->setStaleLockTime(0);  // stale only when its process has gone
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_lock->tryLock(0))
            return true;
        qint64 pid = 0;
        QString host;
        QString application;
        if (!m_lock->getLockInfo(&pid, &host, &application)) {
            // Being written or removed by another copy right now.
            QThread::msleep(100);
            continue;
        }
        // A process that has ended but was not yet reaped no longer runs any program; the
        // name keeps a process that has since taken the number from being ended.
        const auto runsUs = [&] {
            const QString program = programOf(pid);
            return !program.isEmpty() && QFileInfo(program).fileName() == m_programName;
        };
        if (runsUs()) {
            ::kill(pid_t(pid), SIGTERM);
            if (!waitUntil([&] { return !runsUs(); }, graceMs)) {
                ::kill(pid_t(pid), SIGKILL);
                if (!waitUntil([&] { return !runsUs(); }, 2000)) {
                    error = QStringLiteral("无法结束正在运行的服务器（进程 %1）").arg(pid);
                    return false;
                }
            }
        }
        // The holder is gone or runs something else: its lock is left over.
        m_lock->removeStaleLockFile();
        if (m_lock->tryLock(0))
            return true;
        qint64 holder = 0;
        if (m_lock->getLockInfo(&holder, &host, &application) && holder == pid)
            QFile::remove(lockFilePath());
    }
    error = QStringLiteral("无法取得锁文件 %1").arg(lockFilePath());
    m_lock.reset();
    return false;
}

} // namespace lm::server
