#pragma once

#include <QString>

namespace lm::client {

// The client's files. The install root holds the client's folder "Client" and the server's
// folder "Server" side by side. The read-only files the program comes with (the manual, the
// demo data) are in the Client folder of a source build, and in share/lanmu beside the
// program's folder when the client is installed system-wide; the install root is then the
// user's own data folder, so that each user of the computer keeps their own settings.
class ClientPaths
{
public:
    ClientPaths() = default;
    // An empty sharedDir: the shipped files are in the install root's Client folder.
    explicit ClientPaths(const QString &installRoot, const QString &sharedDir = QString());

    QString installRoot() const { return m_root; }
    QString clientDir() const;      // the client program's own folder
    QString sysConfigFile() const;  // server address
    QString knownServersFile() const;  // the servers' certificate fingerprints, beside it
    QString systemDir() const;      // "System": its presence marks that the first run happened
    QString loginIniFile() const;   // last user code per computer
    QString systemSetFile() const;  // the document lists' date range (System/SystemSet.ini)
    QString demoFile() const;       // SQL run once at the first start
    QString helpFile() const;       // the user manual's contents page (HTML)
    QString backupDir() const;      // default folder of backups

    // The parent of the program's folder when it holds "Client", else a per-user folder.
    static QString defaultInstallRoot(const QString &programDir);
    // share/lanmu beside the program's folder of a system-wide installation, else empty.
    static QString installedSharedDir(const QString &programDir);

private:
    QString sharedDir() const;

    QString m_root;
    QString m_sharedDir;
};

const ClientPaths &clientPaths();
void setClientPaths(const ClientPaths &paths);

} // namespace lm::client
