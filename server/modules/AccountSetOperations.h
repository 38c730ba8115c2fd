#pragma once

#include "platform/remote/RemoteTypes.h"
#include "server/engine/SqlEngine.h"
#include "server/modules/AccountSetPaths.h"

#include <memory>

namespace lm::server {

class AccountSetUsage;
class BackupSnapshot;
class Databases;

// Create, rename, delete, back up and restore account sets: the database of each set (kept by
// Databases) and its row in the account directory change together, inside one directory
// transaction, so that no set is listed without its database and no database is left behind
// unlisted by a failure. Codes compare without regard to case; the directory's spelling of a
// code names its database.
class AccountSetOperations
{
public:
    AccountSetOperations(const AccountSetPaths &paths, SqlConnection &directory, AccountSetUsage &usage,
                         const Databases &databases);

    QList<lm::remote::AccountSetInfo> list();
    // The directory's spelling of code, which is also its folder's name; empty when the
    // directory does not list it.
    QString listedCode(const QString &code);

    void create(const lm::remote::AccountSetInfo &info);
    void rename(const QString &code, const QString &newName);
    void remove(const QString &code);
    // A consistent snapshot of a listed account set, checked for disk space first.
    std::unique_ptr<BackupSnapshot> backup(const QString &code);

    // Refuses a restore target before any byte is uploaded.
    void checkRestoreTarget(const lm::remote::AccountSetInfo &target);
    // Checks the uploaded file, moves it into the target's folder and registers the target.
    void restore(const lm::remote::AccountSetInfo &target, const QString &uploadedFile);

    // Every new account set's row carries this company code.
    static const QString CompanyCode;

private:
    void checkNewCode(const lm::remote::AccountSetInfo &info);
    void checkAccountSetDatabase(const QString &file);

    const AccountSetPaths &m_paths;
    SqlConnection &m_directory;
    AccountSetUsage &m_usage;
    const Databases &m_databases;
};

} // namespace lm::server
