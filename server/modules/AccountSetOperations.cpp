#include "server/modules/AccountSetOperations.h"

#include "server/modules/AccountSetCheck.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetTransfers.h"
#include "server/modules/AccountSetUsage.h"
#include "server/modules/Databases.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lm::server {

using lm::remote::AccountSetInfo;
namespace Messages = AccountSetMessages;

const QString AccountSetOperations::CompanyCode = QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E");

namespace {

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Undoes what a failed create or restore put on disk, and nothing that was there before.
class PlacedFiles
{
public:
    explicit PlacedFiles(const QString &folder) : m_folder(folder), m_createdFolder(!QFileInfo::exists(folder)) {}
    ~PlacedFiles()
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
    void keep() { m_kept = true; }

private:
    QString m_folder;
    bool m_createdFolder;
    QString m_database;
    bool m_kept = false;
};

} // namespace

AccountSetOperations::AccountSetOperations(const AccountSetPaths &paths, SqlConnection &directory,
                                           AccountSetUsage &usage, const Databases &databases)
    : m_paths(paths), m_directory(directory), m_usage(usage), m_databases(databases)
{
}

QList<AccountSetInfo> AccountSetOperations::list()
{
    QList<AccountSetInfo> result;
    const RowSet rows = m_directory.query(QStringLiteral("select AccountNo, AccountName, CompanyName from Act_LMSys"));
    for (const Row &row : rows.rows)
        result.append(AccountSetInfo{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return result;
}

QString AccountSetOperations::listedCode(const QString &code)
{
    const RowSet rows = m_directory.query(QStringLiteral("select AccountNo from Act_LMSys"));
    for (const Row &row : rows.rows) {
        const QString listed = row.value(0).toString();
        if (!listed.isEmpty() && listed.compare(code, Qt::CaseInsensitive) == 0)
            return listed;
    }
    return QString();
}

void AccountSetOperations::create(const AccountSetInfo &info)
{
    checkNewCode(info);
    Transaction transaction(m_directory);
    if (!listedCode(info.code).isEmpty())
        throw DataError(Messages::codeExists(info.code));

    const QString database = m_paths.accountSetDatabase(info.code);
    try {
        setAsideStrayFolders(info.code);
        PlacedFiles placed(m_paths.accountSetDir(info.code));
        placed.makeFolder();
        copyTemplate(database);
        placed.placedDatabase(database);
        m_directory.execute(QStringLiteral("insert into Act_LMSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                                           "values (?, ?, ?, ?)"),
                            {CompanyCode, info.code, info.name, info.company.isEmpty() ? QVariant() : info.company});
        transaction.commit();
        placed.keep();
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::CreateFailed, e.message()));
    }
}

void AccountSetOperations::rename(const QString &code, const QString &newName)
{
    if (newName.isEmpty())
        throw DataError(Messages::NameEmpty);
    const QString listed = listedCode(code);
    if (listed.isEmpty())
        throw DataError(Messages::unknownCode(code));
    m_directory.execute(QStringLiteral("update Act_LMSys set AccountName = ? where AccountNo = ?"), {newName, listed});
}

void AccountSetOperations::remove(const QString &code)
{
    if (!AccountSetPaths::isPlainFolderName(code))
        throw DataError(Messages::withCause(Messages::DeleteFailed, Messages::CodeNotFolderName));
    Transaction transaction(m_directory);
    // Only a listed account set is deleted: an unlisted folder may hold anything.
    const QString listed = listedCode(code);
    if (listed.isEmpty())
        throw DataError(Messages::withCause(Messages::DeleteFailed, Messages::unknownCode(code)));
    if (!AccountSetPaths::isPlainFolderName(listed))
        throw DataError(Messages::withCause(Messages::DeleteFailed, Messages::CodeNotFolderName));
    const AccountSetUsage::Removal removal(m_usage, listed);
    if (!removal.reserved())
        throw DataError(Messages::DeleteInUse);

    m_directory.execute(QStringLiteral("delete from Act_LMSys where AccountNo = ?"), {listed});
    // The folder first leaves its name in one step, so that a failure leaves either the
    // account set as it was or no folder by its name; its files go once the row is gone.
    QDir data(m_paths.dataDir());
    const bool hasFolder = data.exists(listed);
    const QString removed = QStringLiteral(".deleted-%1-%2")
                                .arg(listed, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")));
    if (hasFolder && !data.rename(listed, removed)) {
        throw DataError(Messages::withCause(Messages::DeleteFailed,
                                            QStringLiteral("无法删除文件夹 %1").arg(data.filePath(listed))));
    }
    try {
        transaction.commit();
    } catch (const DataError &e) {
        if (hasFolder)
            data.rename(removed, listed);
        throw DataError(Messages::withCause(Messages::DeleteFailed, e.message()));
    }
    if (hasFolder)
        QDir(data.filePath(removed)).removeRecursively();
}

std::unique_ptr<BackupSnapshot> AccountSetOperations::backup(const QString &code)
{
    const QString listed = listedCode(code);
    if (listed.isEmpty())
        throw DataError(Messages::withCause(Messages::BackupFailed, Messages::unknownCode(code)));
    return std::make_unique<BackupSnapshot>(m_paths, listed, m_databases);
}

void AccountSetOperations::checkRestoreTarget(const AccountSetInfo &target)
{
    checkNewCode(target);
    if (!listedCode(target.code).isEmpty())
        throw DataError(Messages::codeExists(target.code));
}

void AccountSetOperations::restore(const AccountSetInfo &target, const QString &uploadedFile)
{
    try {
        checkAccountSetDatabase(uploadedFile);
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::RestoreFailed, e.message()));
    }

    Transaction transaction(m_directory);
    checkRestoreTarget(target);
    const QString database = m_paths.accountSetDatabase(target.code);
    try {
        setAsideStrayFolders(target.code);
        PlacedFiles placed(m_paths.accountSetDir(target.code));
        placed.makeFolder();
        // rename never replaces an existing file.
        if (!QFile::rename(uploadedFile, database))
            throw DataError(QStringLiteral("无法将恢复的数据库移到 %1").arg(database));
        placed.placedDatabase(database);
        m_directory.execute(QStringLiteral("insert into Act_LMSys(AccountNo,AccountName,CompanyName) values(?, ?, ?)"),
                            {target.code, target.name, target.company.isEmpty() ? QVariant() : target.company});
        transaction.commit();
        placed.keep();
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::RestoreFailed, e.message()));
    }
}

void AccountSetOperations::checkNewCode(const AccountSetInfo &info)
{
    if (info.code.isEmpty())
        throw DataError(Messages::CodeEmpty);
    if (info.name.isEmpty())
        throw DataError(Messages::NameEmpty);
    if (!AccountSetPaths::isPlainFolderName(info.code))
        throw DataError(Messages::CodeNotFolderName);
}

// A folder spelt like an unlisted code is what an older version or a lost directory row left
// behind. A new account set never takes over its books: an empty one is removed, any other
// is renamed to "<name>.orphan-<time>" and kept for whoever wants its files.
void AccountSetOperations::setAsideStrayFolders(const QString &code)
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

void AccountSetOperations::copyTemplate(const QString &database)
{
    const QString templatePath = m_paths.templateDatabase();
    if (!QFileInfo::exists(templatePath))
        throw DataError(QStringLiteral("模板数据库 %1 不存在").arg(templatePath));
    // Read only: the template is checked, never changed. A damaged or empty template would
    // give a new account set that fails at its first statement.
    OpenOptions readOnly;
    readOnly.readOnly = true;
    const std::unique_ptr<SqlConnection> source = m_databases.open(templatePath, readOnly);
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

void AccountSetOperations::checkAccountSetDatabase(const QString &file)
{
    // Read only until it has passed: an uploaded file is anybody's bytes.
    OpenOptions readOnly;
    readOnly.readOnly = true;
    std::unique_ptr<SqlConnection> db;
    try {
        db = m_databases.open(file, readOnly);
    } catch (const DataError &) {
        throw DataError(Messages::NotAnAccountSetFile);
    }
    const QString problems = integrityProblems(*db);
    if (!problems.isEmpty())
        throw DataError(Messages::damagedBackupFile(problems));
    if (!missingAccountSetTables(*db).isEmpty())
        throw DataError(Messages::NotAnAccountSetFile);
}

} // namespace lm::server
