#include "client/data/ClientPaths.h"

#include "platform/core/InstallRoot.h"

#include <QDir>

namespace lm::client {

ClientPaths::ClientPaths(const QString &installRoot)
    : m_root(QDir::cleanPath(QDir(installRoot).absolutePath()))
{
}

QString ClientPaths::clientDir() const { return m_root + QStringLiteral("/Client"); }
QString ClientPaths::sysConfigFile() const { return clientDir() + QStringLiteral("/SysConfig.ini"); }
QString ClientPaths::systemDir() const { return clientDir() + QStringLiteral("/System"); }
QString ClientPaths::loginIniFile() const { return systemDir() + QStringLiteral("/Login.ini"); }
QString ClientPaths::demoFile() const { return clientDir() + QStringLiteral("/demo.txt"); }
QString ClientPaths::helpFile() const { return clientDir() + QStringLiteral("/help/index.html"); }
QString ClientPaths::backupDir() const { return m_root + QStringLiteral("/Server/data/Backup"); }

QString ClientPaths::defaultInstallRoot(const QString &programDir)
{
    return lm::defaultInstallRoot(programDir, QStringLiteral("Client"));
}

namespace {
ClientPaths &current()
{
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
    current() = paths;
}

} // namespace lm::client
