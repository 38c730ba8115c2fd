#include "server/modules/Databases.h"

#include "schema/PostgresInstall.h"
#include "server/engine/PostgresEngine.h"
#include "server/engine/PostgresSchema.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetRows.h"

#include <functional>

namespace lm::server {

namespace Messages = AccountSetMessages;

namespace {

// A connection to the cluster's "postgres" database, for creating and dropping databases.
std::unique_ptr<SqlConnection> openCluster(const QString &connection)
{
    return openPostgres({connection, QStringLiteral("postgres"), QString()});
}

bool databaseExists(SqlConnection &cluster, const QString &database)
{
    return !cluster.query(QStringLiteral("select 1 from pg_database where datname = ?"), {database}).rows.isEmpty();
}

QString stringLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

void renameDatabase(SqlConnection &cluster, const QString &from, const QString &to)
{
    cluster.execute(QStringLiteral("alter database %1 rename to %2").arg(postgresIdentifier(from), postgresIdentifier(to)));
}

// Drops the database again unless the account set it was made for came to be listed.
class CreatedDatabase final : public StoreChange
{
public:
    CreatedDatabase(const QString &connection, const QString &database) : m_connection(connection), m_database(database) {}
    ~CreatedDatabase() override
    {
        if (m_kept)
            return;
        try {
            openCluster(m_connection)->execute(QStringLiteral("drop database if exists ") + postgresIdentifier(m_database));
        } catch (const DataError &) {
            // Nothing lists it: it holds nothing anyone reaches, and a new set of that code
            // reports it as existing rather than taking it over.
        }
    }
    void complete() override { m_kept = true; }

private:
    QString m_connection;
    QString m_database;
    bool m_kept = false;
};

// A deleted set's database first leaves its name in one step, which PostgreSQL refuses
// while any session of any server is connected to it: that is the "in use" rule across
// servers. It is dropped once the directory's row is gone and takes its name back, on a
// connection of its own, when that fails. The installation's lock is held throughout, so a
// server starting meanwhile does not take the set-aside database for one left behind.
class RemovedDatabase final : public StoreChange
{
public:
    RemovedDatabase(const QString &connection, std::unique_ptr<SqlConnection> cluster,
                    std::unique_ptr<schema::PostgresInstallationLock> lock, const QString &database, const QString &aside)
        : m_connection(connection), m_cluster(std::move(cluster)), m_lock(std::move(lock)), m_database(database), m_aside(aside)
    {
    }
    ~RemovedDatabase() override
    {
        if (m_completed || m_aside.isEmpty())
            return;
        try {
            renameDatabase(*openCluster(m_connection), m_aside, m_database);
        } catch (const DataError &) {
            // The next start of a server puts it back: the directory still lists the set.
        }
    }
    void complete() override
    {
        m_completed = true;
        if (m_aside.isEmpty())
            return;
        try {
            m_cluster->execute(QStringLiteral("drop database if exists ") + postgresIdentifier(m_aside));
        } catch (const DataError &) {
            // The next start of a server drops it: no listed set owns it any more.
        }
    }

private:
    QString m_connection;
    std::unique_ptr<SqlConnection> m_cluster;
    std::unique_ptr<schema::PostgresInstallationLock> m_lock;   // released before m_cluster closes
    QString m_database;
    QString m_aside;   // empty when the set had no database
    bool m_completed = false;
};

// Makes the set's database from the template under a name no code maps to, fills it and only
// then gives it the set's name, so a server stopped halfway leaves no half-made set under the
// real name (the next start drops the half-made one). CREATE DATABASE ... TEMPLATE fails while
// any other session is connected to the template, and so does a second one from the same
// template at the same time: creates of every server on the cluster take turns under the
// installation's lock. The server never keeps a connection to the template. A starting server
// drops, under that lock, the databases being built that nobody is connected to: this one is
// connected to from before the lock goes until after it is renamed.
std::unique_ptr<StoreChange> buildAccountSet(const QString &connection, const QString &directory, const QString &code,
                                             const std::function<void(SqlConnection &)> &fill)
{
    const QString database = schema::postgresAccountSetDatabase(directory, code);
    const QString building = schema::postgresBuildingDatabase(directory);
    const std::unique_ptr<SqlConnection> cluster = openCluster(connection);
    const auto alreadyThere = [&] {
        if (databaseExists(*cluster, database))
            throw DataError(QStringLiteral("数据库 %1 已存在").arg(database));
    };
    std::unique_ptr<SqlConnection> target;
    {
        const schema::PostgresInstallationLock lock(*cluster, directory);
        alreadyThere();
        schema::createDatabaseFromTemplate(*cluster, directory, building);
        cluster->execute(QStringLiteral("comment on database %1 is %2").arg(postgresIdentifier(building), stringLiteral(database)));
        target = openPostgres({connection, building, schema::postgresClientRole(directory)});
    }
    try {
        fill(*target);
        const schema::PostgresInstallationLock lock(*cluster, directory);
        target.reset();
        alreadyThere();
        renameDatabase(*cluster, building, database);
    } catch (...) {
        target.reset();
        try {
            cluster->execute(QStringLiteral("drop database if exists ") + postgresIdentifier(building));
        } catch (const DataError &) {
            // the first failure is the one to report; the next start drops it
        }
        throw;
    }
    return std::make_unique<CreatedDatabase>(connection, database);
}

} // namespace

PostgresDatabases::PostgresDatabases(const QString &installRoot, const QString &connection, const QString &directory)
    : m_paths(installRoot), m_connection(connection), m_directory(directory)
{
}

QString PostgresDatabases::description() const
{
    return QStringLiteral("PostgreSQL（数据库 %1）").arg(m_directory);
}

std::unique_ptr<SqlConnection> PostgresDatabases::openDatabase(const QString &database, const OpenOptions &options) const
{
    return openPostgres({m_connection, database, schema::postgresClientRole(m_directory)}, options);
}

std::unique_ptr<SqlConnection> PostgresDatabases::openDirectory(const OpenOptions &options) const
{
    return openDatabase(m_directory, options);
}

std::unique_ptr<SqlConnection> PostgresDatabases::openAccountSet(const QString &code, const OpenOptions &options) const
{
    try {
        return openDatabase(schema::postgresAccountSetDatabase(m_directory, code), options);
    } catch (const SqlError &) {
        if (!accountSetExists(code))
            throw DataError(Messages::databaseMissing(code));
        throw;
    }
}

bool PostgresDatabases::accountSetExists(const QString &code) const
{
    return databaseExists(*openCluster(m_connection), schema::postgresAccountSetDatabase(m_directory, code));
}

// The database's size on disk: more than the portable file of its rows will take.
qint64 PostgresDatabases::accountSetBytes(const QString &code) const
{
    const RowSet size = openCluster(m_connection)->query(QStringLiteral("select pg_database_size(cast(? as name))"),
                                                         {schema::postgresAccountSetDatabase(m_directory, code)});
    return size.rows.value(0).value(0).toLongLong();
}

std::unique_ptr<StoreChange> PostgresDatabases::createAccountSet(const QString &code) const
{
    return buildAccountSet(m_connection, m_directory, code, [](SqlConnection &) {});
}

// The template's database with every table's rows replaced by the file's, in one
// transaction, and the autonumbers set past the largest key copied in.
std::unique_ptr<StoreChange> PostgresDatabases::restoreAccountSet(const QString &code, const QString &uploadedFile) const
{
    return buildAccountSet(m_connection, m_directory, code, [&](SqlConnection &target) {
        OpenOptions readOnly;
        readOnly.readOnly = true;
        const std::unique_ptr<SqlConnection> source = open(uploadedFile, readOnly);
        Transaction transaction(target);
        copyAccountSetRows(*source, target);
        const RowSet identities = target.query(
            QStringLiteral("select table_name, column_name from information_schema.columns "
                           "where table_schema = 'public' and is_identity = 'YES'"));
        for (const Row &identity : identities.rows) {
            const QString table = identity.value(0).toString();
            const QString column = identity.value(1).toString();
            target.query(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) from %2")
                             .arg(postgresIdentifier(column), postgresIdentifier(table)),
                         {postgresIdentifier(table), column});
        }
        transaction.commit();
        // The planner's statistics of the copied rows: without them the first reports on a
        // large set take plans that run for minutes, until autovacuum gets round to the new
        // tables.
        target.execute(QStringLiteral("analyze"));
    });
}

std::unique_ptr<StoreChange> PostgresDatabases::removeAccountSet(const QString &code) const
{
    std::unique_ptr<SqlConnection> cluster = openCluster(m_connection);
    auto lock = std::make_unique<schema::PostgresInstallationLock>(*cluster, m_directory);
    const QString database = schema::postgresAccountSetDatabase(m_directory, code);
    if (!databaseExists(*cluster, database))
        return std::make_unique<RemovedDatabase>(m_connection, std::move(cluster), std::move(lock), database, QString());
    // The database set aside names the one it was, so that a start after a failed delete
    // gives it its name back.
    const QString aside = schema::postgresRemovedDatabase(m_directory);
    try {
        cluster->execute(QStringLiteral("comment on database %1 is %2").arg(postgresIdentifier(database), stringLiteral(database)));
        renameDatabase(*cluster, database, aside);
    } catch (const SqlError &e) {
        const RowSet sessions = cluster->query(QStringLiteral("select count(*) from pg_stat_activity where datname = ?"),
                                               {database});
        if (sessions.rows.value(0).value(0).toLongLong() > 0)
            throw DataError(Messages::DeleteInUse);
        throw DataError(Messages::withCause(Messages::DeleteFailed, e.message()));
    }
    return std::make_unique<RemovedDatabase>(m_connection, std::move(cluster), std::move(lock), database, aside);
}

// An SQLite file made from the SQLite template with the set's rows, all read in one
// REPEATABLE READ transaction: one consistent snapshot of the whole set.
void PostgresDatabases::backupAccountSet(const QString &code, const QString &file) const
{
    // Read-only: its transaction takes no writers' turn, so the isolation level is its first
    // statement.
    OpenOptions readOnly;
    readOnly.readOnly = true;
    const std::unique_ptr<SqlConnection> source = openAccountSet(code, readOnly);
    open(m_paths.templateDatabase(), readOnly)->backupTo(file);
    const std::unique_ptr<SqlConnection> target = open(file);
    Transaction reading(*source);
    source->execute(QStringLiteral("set transaction isolation level repeatable read, read only"));
    Transaction writing(*target);
    copyAccountSetRows(*source, *target);
    writing.commit();
}

} // namespace lm::server
