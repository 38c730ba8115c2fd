/*
 * Creates, renames, deletes, backs up and restores account sets by pairing a row in the account
 * directory with a change to the set's database. Each change opens a directory Transaction, checks
 * the code against the directory's own spelling found by listedCode(), asks Databases for a
 * StoreChange, then commits the directory and only then completes the store change. Deletion also
 * holds an AccountSetUsage::Removal so that no session can choose the set while it goes. A restore
 * first checks the uploaded file read-only, outside any transaction, then repeats the target
 * checks inside one.
 */
#include "server/modules/AccountSetOperations.h"

#include "server/modules/AccountSetCheck.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetTransfers.h"
#include "server/modules/AccountSetUsage.h"
#include "server/modules/Databases.h"

namespace lm::server {

using lm::remote::AccountSetInfo;
namespace Messages = AccountSetMessages;

// Written as the CompanyCode column of each row that create() inserts.
const QString AccountSetOperations::CompanyCode = QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E");

AccountSetOperations::AccountSetOperations(const AccountSetPaths &paths, SqlConnection &directory,
                                           AccountSetUsage &usage, const Databases &databases)
    : m_paths(paths), m_directory(directory), m_usage(usage), m_databases(databases)
{
}

// One entry per directory row, in the order the query returns them, with code, name and company
// read from the first three columns by position.
QList<AccountSetInfo> AccountSetOperations::list()
{
    QList<AccountSetInfo> result;
    const RowSet rows = m_directory.query(QStringLiteral("select AccountNo, AccountName, CompanyName from Act_LMSys"));
    for (const Row &row : rows.rows)
        result.append(AccountSetInfo{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()});
    return result;
}

// Scans every directory row and compares without regard to case, so "a01" finds a row listed as
// "A01" and returns "A01". Rows with an empty code are skipped, so an empty code never matches.
// Callers then use the returned spelling, not their own, in later statements.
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
    // The field checks run before the transaction opens, so a bad code or name touches nothing.
    checkNewCode(info);
    Transaction transaction(m_directory);
    // The existence check runs inside the same transaction as the insert below, so both belong to
    // one directory change.
    if (!listedCode(info.code).isEmpty())
        throw DataError(Messages::codeExists(info.code));

    try {
        const std::unique_ptr<StoreChange> created = m_databases.createAccountSet(info.code);
        // An empty company is stored as a null value rather than an empty string.
        m_directory.execute(QStringLiteral("insert into Act_LMSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                                           "values (?, ?, ?, ?)"),
                            {CompanyCode, info.code, info.name, info.company.isEmpty() ? QVariant() : info.company});
        transaction.commit();
        // Reached only after the directory commit succeeded. A DataError before this point leaves
        // created without complete() and the transaction uncommitted.
        created->complete();
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::CreateFailed, e.message()));
    }
}

void AccountSetOperations::rename(const QString &code, const QString &newName)
{
    if (newName.isEmpty())
        throw DataError(Messages::NameEmpty);
    // The update uses the directory's spelling, so a request for "a01" renames the row listed as
    // "A01".
    const QString listed = listedCode(code);
    if (listed.isEmpty())
        throw DataError(Messages::unknownCode(code));
    m_directory.execute(QStringLiteral("update Act_LMSys set AccountName = ? where AccountNo = ?"), {newName, listed});
}

void AccountSetOperations::remove(const QString &code)
{
    // The requested code is checked here, before the directory is read. The listed spelling is
    // checked again at the next folder-name test, since that spelling is what names the folder.
    if (!AccountSetPaths::isPlainFolderName(code))
        throw DataError(Messages::withCause(Messages::DeleteFailed, Messages::CodeNotFolderName));
    Transaction transaction(m_directory);
    // Only a listed account set is deleted: an unlisted folder may hold anything.
    const QString listed = listedCode(code);
    if (listed.isEmpty())
        throw DataError(Messages::withCause(Messages::DeleteFailed, Messages::unknownCode(code)));
    if (!AccountSetPaths::isPlainFolderName(listed))
        throw DataError(Messages::withCause(Messages::DeleteFailed, Messages::CodeNotFolderName));
    // The reservation lasts until remove() returns or throws, and while it holds, acquire() on
    // this set waits. If any session already holds the set, nothing is reserved and nothing is
    // deleted.
    const AccountSetUsage::Removal removal(m_usage, listed);
    if (!removal.reserved())
        throw DataError(Messages::DeleteInUse);

    // The row is deleted and the database removed before the commit. Only a DataError from commit
    // itself is wrapped with DeleteFailed, and removed->complete() runs only after the commit
    // succeeds.
    m_directory.execute(QStringLiteral("delete from Act_LMSys where AccountNo = ?"), {listed});
    const std::unique_ptr<StoreChange> removed = m_databases.removeAccountSet(listed);
    try {
        transaction.commit();
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::DeleteFailed, e.message()));
    }
    removed->complete();
}

std::unique_ptr<BackupSnapshot> AccountSetOperations::backup(const QString &code)
{
    const QString listed = listedCode(code);
    if (listed.isEmpty())
        throw DataError(Messages::withCause(Messages::BackupFailed, Messages::unknownCode(code)));
    // The snapshot is taken under the directory's spelling of the code.
    return std::make_unique<BackupSnapshot>(m_paths, listed, m_databases);
}

void AccountSetOperations::checkRestoreTarget(const AccountSetInfo &target)
{
    // Runs once before an upload starts and again inside restore()'s transaction, where the code
    // may have been taken in the meantime.
    checkNewCode(target);
    if (!listedCode(target.code).isEmpty())
        throw DataError(Messages::codeExists(target.code));
}

void AccountSetOperations::restore(const AccountSetInfo &target, const QString &uploadedFile)
{
    // The uploaded file is examined before the directory transaction opens, so a long check holds
    // no transaction.
    try {
        checkAccountSetDatabase(uploadedFile);
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::RestoreFailed, e.message()));
    }

    Transaction transaction(m_directory);
    // A refusal here propagates as thrown, without the RestoreFailed wrapper that the file check
    // and the store change get.
    checkRestoreTarget(target);
    try {
        const std::unique_ptr<StoreChange> restored = m_databases.restoreAccountSet(target.code, uploadedFile);
        m_directory.execute(QStringLiteral("insert into Act_LMSys(AccountNo,AccountName,CompanyName) values(?, ?, ?)"),
                            {target.code, target.name, target.company.isEmpty() ? QVariant() : target.company});
        transaction.commit();
        restored->complete();
    } catch (const DataError &e) {
        throw DataError(Messages::withCause(Messages::RestoreFailed, e.message()));
    }
}

// The order of the checks decides the message: an empty code reports CodeEmpty even when the name
// is empty too.
void AccountSetOperations::checkNewCode(const AccountSetInfo &info)
{
    if (info.code.isEmpty())
        throw DataError(Messages::CodeEmpty);
    if (info.name.isEmpty())
        throw DataError(Messages::NameEmpty);
    if (!AccountSetPaths::isPlainFolderName(info.code))
        throw DataError(Messages::CodeNotFolderName);
}

void AccountSetOperations::checkAccountSetDatabase(const QString &file)
{
    // Read only until it has passed: an uploaded file is anybody's bytes.
    OpenOptions readOnly;
    readOnly.readOnly = true;
    std::unique_ptr<SqlConnection> db;
    try {
        // Any DataError from opening is reported as NotAnAccountSetFile, and its own message is
        // dropped.
        db = m_databases.open(file, readOnly);
    } catch (const DataError &) {
        throw DataError(Messages::NotAnAccountSetFile);
    }
    // Integrity is checked before the table list, so a damaged file reports its problems instead
    // of being called a foreign file.
    const QString problems = integrityProblems(*db);
    if (!problems.isEmpty())
        throw DataError(Messages::damagedBackupFile(problems));
    if (!missingAccountSetTables(*db).isEmpty())
        throw DataError(Messages::NotAnAccountSetFile);
}

} // namespace lm::server
