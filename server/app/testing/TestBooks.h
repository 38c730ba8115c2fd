#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace lm::server {
class Databases;
}

namespace lm::testing {

// Where the books of this test run are kept: SQLite files of the install root, or, with
// LM_TEST_ENGINE=postgresql, the cluster whose libpq connection string LM_TEST_PG holds. A
// test program asked for PostgreSQL without a cluster ends at once with CTest's skip code 77.
bool booksOnPostgres();
QString testClusterConnection();

// The databases of one fresh installation on the engine under test, beside an install root
// made by createInstallRoot(): on PostgreSQL a directory of its own ("t<pid>_<n>") with the
// demo account set "001", made at once and dropped with everything made from it at its end.
class TestBooks
{
public:
    explicit TestBooks(const QString &installRoot);
    ~TestBooks();
    TestBooks(const TestBooks &) = delete;
    TestBooks &operator=(const TestBooks &) = delete;

    // For a ServerContext on the install root; null on SQLite (the context's own default).
    std::unique_ptr<lm::server::Databases> databases() const;
    // What LmServer needs beside --root to serve these books.
    QStringList serverArguments() const;
    // The PostgreSQL directory database's name; empty on SQLite.
    QString directory() const { return m_directory; }

private:
    QString m_root;
    QString m_directory;
};

// Drops the directory database, its template, every account-set database of that directory
// and its client role, whoever is still connected.
void dropPostgresInstallation(const QString &connection, const QString &directory);

} // namespace lm::testing
