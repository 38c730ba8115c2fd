/*
 * Sets up the books one benchmark engine measures. On SQLite nothing is created, and the server's
 * own install-root files are used. On PostgreSQL, the constructor creates a directory database
 * named after the process, and the destructor drops it. A non-empty m_directory is the only mark
 * of PostgreSQL, and serverArguments and openAccountSet both branch on it.
 */
#include "BenchBooks.h"

#include "schema/PostgresInstall.h"
#include "server/app/testing/TestBooks.h"
#include "server/engine/PostgresEngine.h"

#include <QCoreApplication>

#include <cstdio>

namespace lm::bench {

BenchBooks::BenchBooks(const BenchEngine &engine) : m_connection(engine.connection)
{
    if (!engine.postgres)
        return;
    // The process id keeps two runs on one cluster from sharing a directory database; pid 4242
    // gives bench4242.
    m_directory = QStringLiteral("bench%1").arg(QCoreApplication::applicationPid());
    schema::createPostgresInstallation(m_connection, m_directory);
}

BenchBooks::~BenchBooks()
{
    if (!onPostgres())
        return;
    // A DataError goes to stderr rather than out of the destructor, since an exception leaving a
    // destructor would end the program.
    try {
        testing::dropPostgresInstallation(m_connection, m_directory);
    } catch (const DataError &e) {
        std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(m_directory), qPrintable(e.message()));
    }
}

QStringList BenchBooks::serverArguments() const
{
    if (!onPostgres())
        return {};
    return {QStringLiteral("--engine"), QStringLiteral("postgresql"), QStringLiteral("--pg"), m_connection,
            QStringLiteral("--pg-database"), m_directory};
}

std::unique_ptr<SqlConnection> BenchBooks::openAccountSet(const QString &installRoot) const
{
    if (!onPostgres())
        return openSqlite(installRoot + QStringLiteral("/Server/data/001/LmData.mdb"));
    const QString database = schema::postgresAccountSetDatabase(m_directory, QStringLiteral("001"));
    return openPostgres({m_connection, database, QString()});
}

void addPostgresOption(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("pg"),
                      QStringLiteral("Measure on PostgreSQL too: a libpq connection string without dbname "
                                     "(\"\" for the local socket)."),
                      QStringLiteral("CONNINFO")});
}

QList<BenchEngine> enginesToMeasure(const QCommandLineParser &parser)
{
    QList<BenchEngine> engines{BenchEngine()};
    if (parser.isSet(QStringLiteral("pg")))
        engines << BenchEngine{true, parser.value(QStringLiteral("pg"))};
    return engines;
}

} // namespace lm::bench
