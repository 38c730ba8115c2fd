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

    // The code names one folder directly inside the data folder: not empty, not "." or "..",
    // no path separator, drive colon, wildcard or control character, no blank at either end
    // and no trailing dot. Anything else could reach outside the data folder.
    static bool isPlainFolderName(const QString &code);

private:
    QString m_dataDir;
};

} // namespace lm::server
