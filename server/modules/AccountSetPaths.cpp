#include "server/modules/AccountSetPaths.h"

#include <QDir>

namespace lm::server {

AccountSetPaths::AccountSetPaths(const QString &installRoot)
    : m_dataDir(QDir(installRoot).absoluteFilePath(QStringLiteral("Server/data")))
{
}

QString AccountSetPaths::dataDir() const
{
    return m_dataDir;
}

QString AccountSetPaths::directoryDatabase() const
{
    return m_dataDir + QStringLiteral("/LmSys.mdb");
}

QString AccountSetPaths::templateDatabase() const
{
    return m_dataDir + QStringLiteral("/LmData.mdb");
}

QString AccountSetPaths::accountSetDir(const QString &code) const
{
    return m_dataDir + QLatin1Char('/') + code;
}

QString AccountSetPaths::accountSetDatabase(const QString &code) const
{
    return accountSetDir(code) + QStringLiteral("/LmData.mdb");
}

QString AccountSetPaths::serverSettingsFile() const
{
    return QDir::cleanPath(m_dataDir + QStringLiteral("/../LmServer.ini"));
}

QString AccountSetPaths::workDir() const
{
    return m_dataDir + QStringLiteral("/.work");
}

bool AccountSetPaths::isPlainFolderName(const QString &code)
{
    if (code.isEmpty() || code.startsWith(QLatin1Char('.')))
        return false;
    if (code.front().isSpace() || code.back().isSpace() || code.endsWith(QLatin1Char('.')))
        return false;
    // The directory and the template share the data folder with the sets, and the engine
    // keeps side files beside each ("LmSys.mdb-journal", "-wal", "-shm"): a set of that
    // name would be one of them.
    for (const char *own : {"LmSys.mdb", "LmData.mdb"}) {
        if (code.startsWith(QLatin1String(own), Qt::CaseInsensitive))
            return false;
    }
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (const QChar c : code) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c))
            return false;
    }
    return true;
}

} // namespace lm::server
