/*
 * Decides from the environment whether a test run keeps its books on PostgreSQL, and if so gives
 * each TestBooks its own installation on the test cluster for as long as the object lives. The
 * constructor creates the installation under a fresh name. databases() and serverArguments() pass
 * that name and the cluster connection to in-process code and to a server's command line. The
 * destructor drops the installation through dropPostgresInstallation. On SQLite the name stays
 * empty and each method returns nothing.
 */
#include "server/app/testing/TestBooks.h"

#include "schema/PostgresInstall.h"
#include "server/engine/PostgresEngine.h"
#include "server/modules/Databases.h"

#include <QAtomicInt>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace lm::testing {

bool booksOnPostgres()
{
    if (qEnvironmentVariable("LM_TEST_ENGINE") != QLatin1String("postgresql"))
        return false;
    if (qEnvironmentVariableIsEmpty("LM_TEST_PG")) {
        std::fprintf(stderr, "LM_TEST_PG is not set: no PostgreSQL cluster to test on, skipped\n");
        // Status 77 is CTest's skip code, so a run without a cluster is skipped rather than
        // failed.
        std::exit(77);
    }
    return true;
}

QString testClusterConnection()
{
    return qEnvironmentVariable("LM_TEST_PG");
}

namespace {

QString newDirectoryName()
{
    static QAtomicInt counter;
    // The pid separates concurrent test programs and the atomic counter separates installations
    // within one; pid 4321's first call gives "t4321_1".
    return QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1) + 1);
}

} // namespace

TestBooks::TestBooks(const QString &installRoot) : m_root(installRoot)
{
    if (!booksOnPostgres())
        return;
    m_directory = newDirectoryName();
    schema::createPostgresInstallation(testClusterConnection(), m_directory);
}

TestBooks::~TestBooks()
{
    if (!m_directory.isEmpty()) {
        // Errors are caught and printed because a destructor must not throw; the installation is
        // then left on the cluster.
        try {
            dropPostgresInstallation(testClusterConnection(), m_directory);
        } catch (const DataError &e) {
            std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(m_directory), qPrintable(e.message()));
        }
    }
}

std::unique_ptr<server::Databases> TestBooks::databases() const
{
    if (m_directory.isEmpty())
        return nullptr;
    return std::make_unique<server::PostgresDatabases>(m_root, testClusterConnection(), m_directory);
}

QStringList TestBooks::serverArguments() const
{
    if (m_directory.isEmpty())
        return {};
    return {QStringLiteral("--engine"), QStringLiteral("postgresql"), QStringLiteral("--pg"), testClusterConnection(),
            QStringLiteral("--pg-database"), m_directory};
}

void dropPostgresInstallation(const QString &connection, const QString &directory)
{
    const std::unique_ptr<SqlConnection> cluster = openPostgres({connection, QStringLiteral("postgres"), QString()});
    // Matches the directory itself and any name that continues it with "_": for "t4321_1" the
    // first 8 characters must be "t4321_1_", so "t4321_1_001" matches but "t4321_10" does not.
    const RowSet databases = cluster->query(
        QStringLiteral("select datname from pg_database where datname = ? or left(datname, ?) = ?"),
        {directory, directory.size() + 1, directory + QLatin1Char('_')});
    for (const Row &row : databases.rows)
        cluster->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(row.value(0).toString()));
    cluster->execute(QStringLiteral("drop role if exists \"%1\"").arg(schema::postgresClientRole(directory)));
}

} // namespace lm::testing
