#include "server/modules/Databases.h"

#include "server/modules/AccountSetCheck.h"
#include "server/modules/AccountSetMessages.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace lm::server {

namespace Messages = AccountSetMessages;

namespace {

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Undoes what a failed create or restore put on disk, and nothing that was there before.
class PlacedFiles final : public StoreChange
{
public:
    explicit PlacedFiles(const QString &folder) : m_folder(folder), m_createdFolder(!QFileInfo::exists(folder)) {}
    ~PlacedFiles() override
    {
        if (m_kept)
            return;
        if (!m_database.isEmpty())
            removeDatabaseFiles(m_database);
        if (m_createdFolder)
            QDir().rmdir(m_folder);
    }
    void makeFolder()
    {
        if (!QDir().mkpath(m_folder))
            throw DataError(QStringLiteral("无法创建文件夹 %1").arg(m_folder));
    }
    void placedDatabase(const QString &path) { m_database = path; }
    void complete() override { m_kept = true; }

private:
    QString m_folder;
    bool m_createdFolder;
    QString m_database;
    bool m_kept = false;
};

// The name a deleted set's folder has while its delete is under way: ".deleted-<code>-<time>".
const QString kDeletedPrefix = QStringLiteral(".deleted-");

QString deletedFolderName(const QString &code)
{
    return kDeletedPrefix + code + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
}

// The code of a deleted set's folder name; empty for any other name.
QString codeOfDeletedFolder(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.deleted-(.+)-[0-9]{8}-[0-9]{9}$"));
    const QRegularExpressionMatch match = pattern.match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

// A deleted set's folder first leaves its name in one step, so that a failure leaves either
// the account set as it was or no folder by its name; its files go once the directory's row
// is gone, and it takes its name back when that fails.
class RemovedFolder final : public StoreChange
{
public:
    RemovedFolder(const QString &dataDir, const QString &name, const QString &aside)
        : m_data(dataDir), m_name(name), m_aside(aside)
    {
    }
    ~RemovedFolder() override
    {
        if (!m_completed && !m_aside.isEmpty())
            m_data.rename(m_aside, m_name);
    }
    void complete() override
    {
        m_completed = true;
        if (!m_aside.isEmpty())
            QDir(m_data.filePath(m_aside)).removeRecursively();
    }

private:
    QDir m_data;
    QString m_name;
    QString m_aside;   // empty when the set had no folder
    bool m_completed = false;
};

} // namespace

SqliteDatabases::SqliteDatabases(const QString &installRoot) : m_paths(installRoot)
{
}

QString SqliteDatabases::description() const
{
    return QStringLiteral("SQLite（%1）").arg(QDir::toNativeSeparators(m_paths.dataDir()));
}

std::unique_ptr<SqlConnection> SqliteDatabases::openDirectory(const OpenOptions &options) const
{
    return open(m_paths.directoryDatabase(), options);
}

std::unique_ptr<SqlConnection> SqliteDatabases::openAccountSet(const QString &code, const OpenOptions &options) const
{
    const QString path = m_paths.accountSetDatabase(code);
    if (!QFileInfo::exists(path))
        throw DataError(Messages::databaseMissing(code));
    return open(path, options);
}

bool SqliteDatabases::accountSetExists(const QString &code) const
{
    return QFileInfo::exists(m_paths.accountSetDatabase(code));
}

// The database with the journal not yet written back into it: what a snapshot can hold.
qint64 SqliteDatabases::accountSetBytes(const QString &code) const
{
    const QString database = m_paths.accountSetDatabase(code);
    return QFileInfo(database).size() + QFileInfo(database + QStringLiteral("-wal")).size();
}

std::unique_ptr<StoreChange> SqliteDatabases::createAccountSet(const QString &code) const
{
    const QString database = m_paths.accountSetDatabase(code);
    setAsideStrayFolders(code);
    auto placed = std::make_unique<PlacedFiles>(m_paths.accountSetDir(code));
    placed->makeFolder();
    copyTemplate(database);
    placed->placedDatabase(database);
    return placed;
}

std::unique_ptr<StoreChange> SqliteDatabases::restoreAccountSet(const QString &code, const QString &uploadedFile) const
{
    const QString database = m_paths.accountSetDatabase(code);
    setAsideStrayFolders(code);
    auto placed = std::make_unique<PlacedFiles>(m_paths.accountSetDir(code));
    placed->makeFolder();
    // rename never replaces an existing file.
    if (!QFile::rename(uploadedFile, database))
        throw DataError(QStringLiteral("无法将恢复的数据库移到 %1").arg(database));
    placed->placedDatabase(database);
    return placed;
}

std::unique_ptr<StoreChange> SqliteDatabases::removeAccountSet(const QString &code) const
{
    QDir data(m_paths.dataDir());
    const QFileInfo target(data.filePath(code));
    if (!target.exists())
        return std::make_unique<RemovedFolder>(data.path(), code, QString());
    if (!target.isDir()) {
        throw DataError(Messages::withCause(Messages::DeleteFailed,
                                            QStringLiteral("%1 不是帐套的文件夹").arg(target.filePath())));
    }
    const QString removed = deletedFolderName(code);
    if (!data.rename(code, removed)) {
        throw DataError(Messages::withCause(Messages::DeleteFailed,
                                            QStringLiteral("无法删除文件夹 %1").arg(data.filePath(code))));
    }
    return std::make_unique<RemovedFolder>(data.path(), code, removed);
}

void SqliteDatabases::recoverInterruptedRemovals() const
{
    QDir data(m_paths.dataDir());
    const QStringList aside = data.entryList({kDeletedPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    if (aside.isEmpty())
        return;
    const RowSet listed = openDirectory()->query(QStringLiteral("select AccountNo from Act_LMSys"));
    const auto isListed = [&listed](const QString &code) {
        return std::any_of(listed.rows.cbegin(), listed.rows.cend(), [&code](const Row &row) {
            return row.value(0).toString().compare(code, Qt::CaseInsensitive) == 0;
        });
    };
    for (const QString &name : aside) {
        const QString code = codeOfDeletedFolder(name);
        // Stopped before the directory let the set go: it is still listed, its folder comes back.
        if (!code.isEmpty() && isListed(code) && !data.exists(code) && data.rename(name, code))
            continue;
        QDir(data.filePath(name)).removeRecursively();
    }
}

void SqliteDatabases::backupAccountSet(const QString &code, const QString &file) const
{
    open(m_paths.accountSetDatabase(code))->backupTo(file);
}

// A folder spelt like an unlisted code is what an older version or a lost directory row left
// behind. A new account set never takes over its books: an empty one is removed, any other
// is renamed to "<name>.orphan-<time>" and kept for whoever wants its files.
void SqliteDatabases::setAsideStrayFolders(const QString &code) const
{
    QDir data(m_paths.dataDir());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (const QString &name : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (name.compare(code, Qt::CaseInsensitive) != 0 || data.rmdir(name))
            continue;
        QString aside = name + QStringLiteral(".orphan-") + stamp;
        for (int n = 2; data.exists(aside); ++n)
            aside = name + QStringLiteral(".orphan-%1-%2").arg(stamp).arg(n);
        if (!data.rename(name, aside))
            throw DataError(QStringLiteral("无法将未登记的文件夹 %1 移开").arg(data.filePath(name)));
    }
}

void SqliteDatabases::copyTemplate(const QString &database) const
{
    const QString templatePath = m_paths.templateDatabase();
    if (!QFileInfo::exists(templatePath))
        throw DataError(QStringLiteral("模板数据库 %1 不存在").arg(templatePath));
    // Read only: the template is checked, never changed. A damaged or empty template would
    // give a new account set that fails at its first statement.
    OpenOptions readOnly;
    readOnly.readOnly = true;
    const std::unique_ptr<SqlConnection> source = open(templatePath, readOnly);
    QString problems = integrityProblems(*source);
    if (problems.isEmpty()) {
        const QStringList missing = missingAccountSetTables(*source);
        if (!missing.isEmpty())
            problems = Messages::missingTables(missing);
    }
    if (!problems.isEmpty())
        throw DataError(Messages::damagedTemplate(problems));
    // Through the engine's backup, so that the copy is consistent even when the template is
    // open somewhere; written beside the target and renamed, so that nothing is overwritten.
    const QString partial = database + QStringLiteral(".partial");
    removeDatabaseFiles(partial);
    source->backupTo(partial);
    if (!QFile::rename(partial, database)) {
        removeDatabaseFiles(partial);
        throw DataError(QStringLiteral("无法创建 %1").arg(database));
    }
}

} // namespace lm::server
