#include "schema/PostgresInstall.h"

#include "schema/SchemaBuilder.h"
#include "server/engine/PostgresEngine.h"
#include "server/engine/PostgresSchema.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace lm::schema {

namespace {

// PostgreSQL's longest name, in bytes.
constexpr int kNameLimit = 63;
// The longest directory name: its account sets' hashed names (D_h + 40 hex digits) must fit.
constexpr int kDirectoryLimit = kNameLimit - 43;

const QString &checkedDirectory(const QString &directory)
{
    if (directory.isEmpty() || directory.toUtf8().size() > kDirectoryLimit)
        throw DataError(QStringLiteral("数据库名 “%1” 不可用：应为 1 至 %2 个字节").arg(directory).arg(kDirectoryLimit));
    return directory;
}

std::unique_ptr<SqlConnection> connect(const QString &connection, const QString &database)
{
    return openPostgres(PostgresTarget{connection, database, QString()});
}

bool exists(SqlConnection &maintenance, const QString &catalogue, const QString &column, const QString &name)
{
    return !maintenance.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(catalogue, column), {name}).rows.isEmpty();
}

bool databaseExists(SqlConnection &maintenance, const QString &name)
{
    return exists(maintenance, QStringLiteral("pg_database"), QStringLiteral("datname"), name);
}

QString databaseComment(SqlConnection &maintenance, const QString &name)
{
    const RowSet rows = maintenance.query(
        QStringLiteral("SELECT shobj_description(oid, 'pg_database') FROM pg_database WHERE datname = ?"), {name});
    return rows.rows.isEmpty() ? QString() : rows.rows[0].value(0).toString();
}

// One statement per call: CREATE, DROP and ALTER DATABASE refuse to run in a transaction,
// and several statements sent at once run in one.
void run(SqlConnection &maintenance, const QString &statement)
{
    maintenance.executeScript(statement);
}

// Builds a database under a name no account set can have and renames it, so that a failure
// never leaves a half-built database under the real name. The databases are UTF-8 with the C
// locale: citext then folds ASCII letters only, as the schema's NOCASE does, and keeps full-width
// letters apart from half-width ones.
void buildDatabase(const QString &connection, SqlConnection &maintenance, const QString &name, const QString &version,
                   const std::function<void(SqlConnection &)> &fill)
{
    const QString building = postgresIdentifier(name + QStringLiteral("__building"));
    run(maintenance, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building));
    run(maintenance, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER libc "
                                    "LC_COLLATE 'C' LC_CTYPE 'C'")
                         .arg(building));
    run(maintenance, QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(building));
    try {
        {
            const std::unique_ptr<SqlConnection> db = connect(connection, name + QStringLiteral("__building"));
            Transaction transaction(*db);
            fill(*db);
            transaction.commit();
        }
        if (!version.isEmpty())
            run(maintenance, QStringLiteral("COMMENT ON DATABASE %1 IS '%2'").arg(building, version));
        run(maintenance, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(postgresIdentifier(name)));
        run(maintenance, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, postgresIdentifier(name)));
    } catch (...) {
        try {
            run(maintenance, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(building));
        } catch (const DataError &) {
            // the first failure is the one to report
        }
        throw;
    }
}

QString passingName(const QString &directory, const char *kind)
{
    return QStringLiteral("%1_%2_zz%3")
        .arg(checkedDirectory(directory), QLatin1String(kind))
        .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// The databases of the sets the directory lists.
QSet<QString> listedDatabases(const QString &connection, const QString &directory)
{
    QSet<QString> listed;
    const RowSet codes = connect(connection, directory)->query(QStringLiteral("SELECT AccountNo FROM Act_LMSys"));
    for (const Row &code : codes.rows)
        listed.insert(postgresAccountSetDatabase(directory, code.value(0).toString()));
    return listed;
}

void recoverAccountSetDatabases(const QString &connection, SqlConnection &maintenance, const QString &directory)
{
    const QString building = QStringLiteral("%1_new_zz").arg(directory);
    const QString removed = QStringLiteral("%1_del_zz").arg(directory);
    const RowSet left = maintenance.query(
        QStringLiteral("SELECT datname, shobj_description(oid, 'pg_database') FROM pg_database "
                       "WHERE starts_with(datname, ?) OR starts_with(datname, ?)"),
        {building, removed});
    if (left.rows.isEmpty())
        return;
    const QSet<QString> listed = listedDatabases(connection, directory);
    for (const Row &row : left.rows) {
        const QString name = row.value(0).toString();
        const QString original = row.value(1).toString();
        // Only what this installation made: the exact shape of the name, and a comment naming
        // one of its sets' databases. Another installation's directory may begin with this one's
        // name, and its sets' databases then with these prefixes.
        static const QRegularExpression madeHere(QStringLiteral("_zz[0-9a-f]{16}$"));
        if (name.size() != building.size() + 16 || !madeHere.match(name).hasMatch()
            || !original.startsWith(directory + QLatin1Char('_')))
            continue;
        if (name.startsWith(removed) && listed.contains(original) && !databaseExists(maintenance, original)) {
            run(maintenance, QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(postgresIdentifier(name), postgresIdentifier(original)));
            continue;
        }
        try {
            run(maintenance, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(postgresIdentifier(name)));
        } catch (const DataError &) {
            // Another server is connected to it: it is building it now.
        }
    }
}

void createClientRole(SqlConnection &maintenance, const QString &role)
{
    if (exists(maintenance, QStringLiteral("pg_roles"), QStringLiteral("rolname"), role))
        return;
    run(maintenance, QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(postgresIdentifier(role)));
    // The server switches to it (SET ROLE) for its clients' statements.
    run(maintenance, QStringLiteral("GRANT %1 TO CURRENT_USER").arg(postgresIdentifier(role)));
}

} // namespace

QString postgresAccountSetDatabase(const QString &directory, const QString &code)
{
    const QString prefix = checkedDirectory(directory) + QLatin1Char('_');
    const QByteArray folded = code.toCaseFolded().toUtf8();
    QString encoded;
    for (const char byte : folded) {
        const uchar c = uchar(byte);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            encoded += QLatin1Char(char(c));
        else
            encoded += QStringLiteral("_%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    if ((prefix + encoded).toUtf8().size() <= kNameLimit)
        return prefix + encoded;
    const QByteArray hash = QCryptographicHash::hash(folded, QCryptographicHash::Sha256).toHex();
    return prefix + QLatin1Char('h') + QString::fromLatin1(hash.left(40));
}

QString postgresBuildingDatabase(const QString &directory)
{
    return passingName(directory, "new");
}

QString postgresRemovedDatabase(const QString &directory)
{
    return passingName(directory, "del");
}

QString postgresTemplateDatabase(const QString &directory)
{
    return checkedDirectory(directory) + QStringLiteral("__template");
}

QString postgresClientRole(const QString &directory)
{
    return checkedDirectory(directory) + QStringLiteral("_client");
}

PostgresInstallationLock::PostgresInstallationLock(SqlConnection &maintenance, const QString &directory)
    : m_connection(maintenance), m_directory(directory)
{
    m_connection.query(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {m_directory});
}

PostgresInstallationLock::~PostgresInstallationLock()
{
    try {
        m_connection.query(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {m_directory});
    } catch (const DataError &) {
        // a broken connection has given the lock back with its session
    }
}

void createDatabaseFromTemplate(SqlConnection &maintenance, const QString &directory, const QString &database)
{
    run(maintenance, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                         .arg(postgresIdentifier(database), postgresIdentifier(postgresTemplateDatabase(directory))));
    run(maintenance, QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(postgresIdentifier(database)));
}

void createPostgresInstallation(const QString &connection, const QString &directory)
{
    const QString role = postgresClientRole(directory);
    const QString templateName = postgresTemplateDatabase(directory);
    const std::unique_ptr<SqlConnection> maintenance = connect(connection, QStringLiteral("postgres"));
    const PostgresInstallationLock lock(*maintenance, directory);
    createClientRole(*maintenance, role);

    // The stamp follows the translation too: a server whose translator changed rebuilds the
    // template even where schema/*.sql did not.
    const QString script = postgresSchemaScript(templateScript(), role);
    const QString version = QStringLiteral("%1/%2").arg(templateVersion()).arg(QString::fromLatin1(
        QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toHex().left(12)));
    if (databaseComment(*maintenance, templateName) != version)
        buildDatabase(connection, *maintenance, templateName, version, [&](SqlConnection &db) { db.executeScript(script); });

    // The directory is made last: once it exists the install is complete, and the account sets
    // in it belong to the user, who may since have deleted the demo.
    if (!databaseExists(*maintenance, directory)) {
        const QString demo = postgresAccountSetDatabase(directory, demoAccountSetCode());
        if (!databaseExists(*maintenance, demo))
            createDatabaseFromTemplate(*maintenance, directory, demo);
        buildDatabase(connection, *maintenance, directory, QString(), [&](SqlConnection &db) {
            db.executeScript(postgresSchemaScript(directoryScript(), role));
            insertDemoAccountSet(db);
        });
    }
    recoverAccountSetDatabases(connection, *maintenance, directory);
}

} // namespace lm::schema
