#include "server/modules/Databases.h"

#include "schema/PostgresInstall.h"
#include "server/engine/PostgresEngine.h"
#include "server/engine/PostgresSchema.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetRows.h"

#include <QRandomGenerator>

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
// servers. It is dropped once the directory's row is gone and takes its name back when that
// fails.
class RemovedDatabase final : public StoreChange
{
public:
    RemovedDatabase(std::unique_ptr<SqlConnection> cluster, const QString &database, const QString &aside)
        : m_cluster(std::move(cluster)), m_database(database), m_aside(aside)
    {
    }
    ~RemovedDatabase() override
    {
        if (m_completed || m_aside.isEmpty())
            return;
        try {
            m_cluster->execute(QStringLiteral("alter database %1 rename to %2").arg(postgresIdentifier(m_aside), postgresIdentifier(m_database)));
        } catch (const DataError &) {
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
            // The set is gone from the directory; what is left under a name no code maps
            // to is reached by nobody.
        }
    }

private:
    std::unique_ptr<SqlConnection> m_cluster;
    QString m_database;
    QString m_aside;   // empty when the set had no database
    bool m_completed = false;
};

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

// CREATE DATABASE ... TEMPLATE fails while any other session is connected to the template,
// and so does a second one from the same template at the same time: creates of every server
// on the cluster take turns under the installation's lock. The server never keeps a
// connection to the template.
std::unique_ptr<StoreChange> PostgresDatabases::createAccountSet(const QString &code) const
{
    const QString database = schema::postgresAccountSetDatabase(m_directory, code);
    const std::unique_ptr<SqlConnection> cluster = openCluster(m_connection);
    const schema::PostgresInstallationLock lock(*cluster, m_directory);
    if (databaseExists(*cluster, database))
        throw DataError(QStringLiteral("数据库 %1 已存在").arg(database));
    schema::createDatabaseFromTemplate(*cluster, m_directory, database);
    return std::make_unique<CreatedDatabase>(m_connection, database);
}

// The template's database with every table's rows replaced by the file's, in one
// transaction, and the autonumbers set past the largest key copied in; on any failure the
// new database goes again.
std::unique_ptr<StoreChange> PostgresDatabases::restoreAccountSet(const QString &code, const QString &uploadedFile) const
{
    std::unique_ptr<StoreChange> created = createAccountSet(code);
    OpenOptions readOnly;
    readOnly.readOnly = true;
    const std::unique_ptr<SqlConnection> source = open(uploadedFile, readOnly);
    const std::unique_ptr<SqlConnection> target = openDatabase(schema::postgresAccountSetDatabase(m_directory, code));
    Transaction transaction(*target);
    copyAccountSetRows(*source, *target);
    const RowSet identities = target->query(
        QStringLiteral("select table_name, column_name from information_schema.columns "
                       "where table_schema = 'public' and is_identity = 'YES'"));
    for (const Row &identity : identities.rows) {
        const QString table = identity.value(0).toString();
        const QString column = identity.value(1).toString();
        target->query(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%1), 0) + 1, false) from %2")
                          .arg(postgresIdentifier(column), postgresIdentifier(table)),
                      {postgresIdentifier(table), column});
    }
    transaction.commit();
    // The planner's statistics of the copied rows: without them the first reports on a large
    // set take plans that run for minutes, until autovacuum gets round to the new tables.
    target->execute(QStringLiteral("analyze"));
    return created;
}

std::unique_ptr<StoreChange> PostgresDatabases::removeAccountSet(const QString &code) const
{
    std::unique_ptr<SqlConnection> cluster = openCluster(m_connection);
    const QString database = schema::postgresAccountSetDatabase(m_directory, code);
    if (!databaseExists(*cluster, database))
        return std::make_unique<RemovedDatabase>(std::move(cluster), database, QString());
    // "_zz" never follows an underscore in a name postgresAccountSetDatabase() makes (there
    // an underscore starts two hex digits), so no code maps to the name set aside.
    const QString aside = QStringLiteral("%1_del_zz%2")
                              .arg(m_directory)
                              .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    try {
        cluster->execute(QStringLiteral("alter database %1 rename to %2").arg(postgresIdentifier(database), postgresIdentifier(aside)));
    } catch (const SqlError &e) {
        const RowSet sessions = cluster->query(QStringLiteral("select count(*) from pg_stat_activity where datname = ?"),
                                               {database});
        if (sessions.rows.value(0).value(0).toLongLong() > 0)
            throw DataError(Messages::DeleteInUse);
        throw DataError(Messages::withCause(Messages::DeleteFailed, e.message()));
    }
    return std::make_unique<RemovedDatabase>(std::move(cluster), database, aside);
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
