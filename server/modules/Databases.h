#pragma once

#include "server/engine/SqlEngine.h"
#include "server/modules/AccountSetPaths.h"

#include <memory>

namespace lm::server {

// What a create, restore or delete has done to an engine's store before the account
// directory's transaction commits. Destroyed without complete(), it is undone: a new account
// set's database goes again, a deleted one comes back. complete(), called once the directory
// has committed, makes it final (a deleted set's database then goes for good).
class StoreChange
{
public:
    virtual ~StoreChange() = default;
    virtual void complete() = 0;
};

// The engine factory of the server: opens every database its modules use (the account
// directory, account sets by code, SQLite files by path: backup snapshots, uploads, the SQLite
// template) and keeps the account sets' databases (create from the template, delete, back up
// into a portable file, restore from one). The modules name no engine.
class Databases
{
public:
    virtual ~Databases() = default;

    // Which engine and database serve, for the server's window and log.
    virtual QString description() const = 0;

    // An SQLite file: backups on either engine are SQLite files.
    virtual std::unique_ptr<SqlConnection> open(const QString &path, const OpenOptions &options = {}) const;
    virtual std::unique_ptr<SqlConnection> openDirectory(const OpenOptions &options = {}) const = 0;
    // code is the directory's spelling. Throws a DataError naming the code when the account
    // set has no database.
    virtual std::unique_ptr<SqlConnection> openAccountSet(const QString &code, const OpenOptions &options = {}) const = 0;

    virtual bool accountSetExists(const QString &code) const = 0;
    // About how large a backup of the set will be, for the disk-space check.
    virtual qint64 accountSetBytes(const QString &code) const = 0;
    // A new account set's database made from the template.
    virtual std::unique_ptr<StoreChange> createAccountSet(const QString &code) const = 0;
    // A new account set's database holding the rows of a checked, uploaded backup file.
    virtual std::unique_ptr<StoreChange> restoreAccountSet(const QString &code, const QString &uploadedFile) const = 0;
    // Takes the set's database out of use; refused with the "in use" message while a session
    // has it open where only the engine can tell.
    virtual std::unique_ptr<StoreChange> removeAccountSet(const QString &code) const = 0;
    // A consistent copy of the set as a portable SQLite file at file (which must not exist).
    virtual void backupAccountSet(const QString &code, const QString &file) const = 0;
};

// Account sets as SQLite files below the install root: Server/data/LmSys.mdb, the template
// Server/data/LmData.mdb and Server/data/<code>/LmData.mdb.
class SqliteDatabases : public Databases
{
public:
    explicit SqliteDatabases(const QString &installRoot);

    QString description() const override;
    std::unique_ptr<SqlConnection> openDirectory(const OpenOptions &options = {}) const override;
    std::unique_ptr<SqlConnection> openAccountSet(const QString &code, const OpenOptions &options = {}) const override;
    bool accountSetExists(const QString &code) const override;
    qint64 accountSetBytes(const QString &code) const override;
    std::unique_ptr<StoreChange> createAccountSet(const QString &code) const override;
    std::unique_ptr<StoreChange> restoreAccountSet(const QString &code, const QString &uploadedFile) const override;
    std::unique_ptr<StoreChange> removeAccountSet(const QString &code) const override;
    void backupAccountSet(const QString &code, const QString &file) const override;

    // What a server stopped in the middle of deleting a set left: a set still listed gets its
    // folder back, the folder of a set the directory let go is removed.
    void recoverInterruptedRemovals() const;

private:
    void setAsideStrayFolders(const QString &code) const;
    void copyTemplate(const QString &database) const;

    AccountSetPaths m_paths;
};

// Account sets as databases of a PostgreSQL cluster (connection: a libpq connection string
// without dbname), named after the directory database as schema/PostgresInstall.h says; the
// install root still holds the SQLite template that portable backups are made from.
class PostgresDatabases final : public Databases
{
public:
    PostgresDatabases(const QString &installRoot, const QString &connection, const QString &directory);

    QString description() const override;
    std::unique_ptr<SqlConnection> openDirectory(const OpenOptions &options = {}) const override;
    std::unique_ptr<SqlConnection> openAccountSet(const QString &code, const OpenOptions &options = {}) const override;
    bool accountSetExists(const QString &code) const override;
    qint64 accountSetBytes(const QString &code) const override;
    std::unique_ptr<StoreChange> createAccountSet(const QString &code) const override;
    std::unique_ptr<StoreChange> restoreAccountSet(const QString &code, const QString &uploadedFile) const override;
    std::unique_ptr<StoreChange> removeAccountSet(const QString &code) const override;
    void backupAccountSet(const QString &code, const QString &file) const override;

private:
    std::unique_ptr<SqlConnection> openDatabase(const QString &database, const OpenOptions &options = {}) const;

    AccountSetPaths m_paths;
    QString m_connection;
    QString m_directory;
};

} // namespace lm::server
