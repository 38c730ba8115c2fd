#pragma once

#include "server/engine/PostgresEngine.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace lm::testing {

// The cluster the PostgreSQL tests run on: the libpq connection string in LM_TEST_PG, empty
// when the variable is not set (the tests then skip).
inline QString postgresTestCluster()
{
    return qEnvironmentVariable("LM_TEST_PG");
}

// A database of its own on the test cluster, with a client role of its own that owns nothing,
// both named after the test and the process; dropped at the end (its connections with it).
class PostgresTestDatabase
{
public:
    explicit PostgresTestDatabase(const QString &testName)
        : m_target{postgresTestCluster(),
                   QStringLiteral("t_%1_%2").arg(testName).arg(QCoreApplication::applicationPid()),
                   QStringLiteral("t_%1_%2_client").arg(testName).arg(QCoreApplication::applicationPid())}
    {
        drop();
        auto admin = maintenance();
        admin->execute(QStringLiteral("CREATE DATABASE \"%1\"").arg(m_target.database));
        admin->execute(QStringLiteral("CREATE ROLE \"%1\" NOLOGIN").arg(m_target.clientRole));
        // Clients make no temporary tables either.
        admin->execute(QStringLiteral("REVOKE TEMPORARY ON DATABASE \"%1\" FROM PUBLIC").arg(m_target.database));
    }
    ~PostgresTestDatabase()
    {
        try {
            drop();
        } catch (...) {
        }
    }
    PostgresTestDatabase(const PostgresTestDatabase &) = delete;
    PostgresTestDatabase &operator=(const PostgresTestDatabase &) = delete;

    const PostgresTarget &target() const { return m_target; }
    QString clientRole() const { return m_target.clientRole; }
    std::unique_ptr<SqlConnection> open(const OpenOptions &options = {}) const { return openPostgres(m_target, options); }

private:
    std::unique_ptr<SqlConnection> maintenance() const
    {
        return openPostgres({m_target.connection, QStringLiteral("postgres"), QString()});
    }
    void drop()
    {
        auto admin = maintenance();
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_target.database));
        admin->execute(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_target.clientRole));
    }

    PostgresTarget m_target;
};

} // namespace lm::testing
