#pragma once

#include <QString>

namespace lm::server {

// Where an installation keeps its databases: the account directory, the template and one
// folder per account set, all below <install root>/Server/data; the server's own settings
// sit beside that folder.
class AccountSetPaths
{
public:
    explicit AccountSetPaths(const QString &installRoot);

    QString dataDir() const;
    QString directoryDatabase() const;               // LmSys.mdb
    QString templateDatabase() const;                // the empty account set copied for new ones
    QString accountSetDir(const QString &code) const;
    QString accountSetDatabase(const QString &code) const;
    QString serverSettingsFile() const;              // <install root>/Server/LmServer.ini
    // The server's own working folder, <data>/.work: backup snapshots and restore uploads under
    // way. Nothing in it outlives the server that made it (see clearWorkFolder()).
    QString workDir() const;

    // The code names one folder directly inside the data folder: not empty, no leading dot
    // (hidden folders are the server's own), no path separator, drive colon, wildcard or
    // control character, no blank at either end and no trailing dot, not the name of the
    // directory or the template or of a file the engine keeps beside them. Anything else could
    // reach outside the data folder or into the server's own files.
    static bool isPlainFolderName(const QString &code);

private:
    QString m_dataDir;
};

} // namespace lm::server
