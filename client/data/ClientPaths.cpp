/*
 * Builds every client path from an install root and an optional shared folder, both made absolute
 * and cleaned once in the constructor, and keeps one process-wide ClientPaths that setClientPaths
 * replaces and clientPaths reads. Settings and configuration live under root/Client. The shipped
 * read-only files (demo, help) come from the shared folder, or from root/Client when no shared
 * folder was given.
 */
#include "client/data/ClientPaths.h"

#include "platform/core/InstallRoot.h"

#include <QDir>

namespace lm::client {

// cleanPath drops a trailing separator, so "/opt/x/" becomes "/opt/x" and clientDir() is
// "/opt/x/Client". An empty sharedDir stays empty instead of becoming the current directory.
ClientPaths::ClientPaths(const QString &installRoot, const QString &sharedDir)
    : m_root(QDir::cleanPath(QDir(installRoot).absolutePath()))
    , m_sharedDir(sharedDir.isEmpty() ? QString() : QDir::cleanPath(QDir(sharedDir).absolutePath()))
{
}

QString ClientPaths::sharedDir() const { return m_sharedDir.isEmpty() ? clientDir() : m_sharedDir; }

QString ClientPaths::clientDir() const { return m_root + QStringLiteral("/Client"); }
QString ClientPaths::sysConfigFile() const { return clientDir() + QStringLiteral("/SysConfig.ini"); }
QString ClientPaths::knownServersFile() const { return clientDir() + QStringLiteral("/KnownServers.txt"); }
QString ClientPaths::systemDir() const { return clientDir() + QStringLiteral("/System"); }
QString ClientPaths::loginIniFile() const { return systemDir() + QStringLiteral("/Login.ini"); }
QString ClientPaths::systemSetFile() const { return systemDir() + QStringLiteral("/SystemSet.ini"); }
QString ClientPaths::demoFile() const { return sharedDir() + QStringLiteral("/demo.txt"); }
QString ClientPaths::helpFile() const { return sharedDir() + QStringLiteral("/help/index.html"); }
QString ClientPaths::backupDir() const { return m_root + QStringLiteral("/Server/data/Backup"); }

QString ClientPaths::defaultInstallRoot(const QString &programDir)
{
    return lm::defaultInstallRoot(programDir, QStringLiteral("Client"));
}

QString ClientPaths::installedSharedDir(const QString &programDir)
{
    QDir parent(programDir);
    // Empty when there is no parent, when the parent holds a Client folder (a source-build
    // layout), or when it lacks share/lanmu; "/usr/bin" gives "/usr/share/lanmu".
    if (!parent.cdUp() || parent.exists(QStringLiteral("Client")) || !parent.exists(QStringLiteral("share/lanmu")))
        return QString();
    return parent.absoluteFilePath(QStringLiteral("share/lanmu"));
}

namespace {
ClientPaths &current()
{
    // Default-constructed: until setClientPaths is called the root is empty and clientDir() is
    // just "/Client".
    static ClientPaths paths;
    return paths;
}
} // namespace

const ClientPaths &clientPaths()
{
    return current();
}

void setClientPaths(const ClientPaths &paths)
{
    // Assigns into the one object, so references earlier returned by clientPaths() see the new
    // paths.
    current() = paths;
}

} // namespace lm::client
