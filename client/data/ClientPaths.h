#pragma once

#include <QString>

namespace lm::client {

// The client's files. The install root holds the client's folder "Client" and the server's
// folder "Server" side by side.
class ClientPaths
{
public:
    ClientPaths() = default;
    explicit ClientPaths(const QString &installRoot);

    QString installRoot() const { return m_root; }
    QString clientDir() const;      // the client program's own folder
    QString sysConfigFile() const;  // server address
    QString systemDir() const;      // "System": its presence marks that the first run happened
    QString loginIniFile() const;   // last user code per computer
    QString demoFile() const;       // SQL run once at the first start
    QString helpFile() const;       // the user manual's contents page (HTML)
    QString backupDir() const;      // default folder of backups

    // The parent of the program's folder when it holds "Client", else a per-user folder.
    static QString defaultInstallRoot(const QString &programDir);

private:
    QString m_root;
};

const ClientPaths &clientPaths();
void setClientPaths(const ClientPaths &paths);

} // namespace lm::client
