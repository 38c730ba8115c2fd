#pragma once

// Where a benchmark keeps the books it measures: the SQLite files of the server's install
// root, or, given a PostgreSQL connection string (the benchmarks' --pg), a directory database
// of the benchmark's own on that cluster, made at once and dropped at the end. The benchmarks
// measure each engine against its own bare engine.

#include "server/engine/SqlEngine.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <memory>

namespace lm::bench {

// An engine to measure on: SQLite, or PostgreSQL at a libpq connection string without dbname
// ("" is the local socket with libpq's defaults).
struct BenchEngine
{
    bool postgres = false;
    QString connection;

    QString name() const { return postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"); }
};

class BenchBooks
{
public:
    explicit BenchBooks(const BenchEngine &engine = {});
    ~BenchBooks();
    BenchBooks(const BenchBooks &) = delete;
    BenchBooks &operator=(const BenchBooks &) = delete;

    bool onPostgres() const { return !m_directory.isEmpty(); }
    // What LmServer needs beside --root to serve these books.
    QStringList serverArguments() const;
    // The bare engine on account set "001" (served from installRoot on SQLite), its
    // statements run as the server's.
    std::unique_ptr<SqlConnection> openAccountSet(const QString &installRoot) const;

private:
    QString m_connection;
    QString m_directory;   // the PostgreSQL directory database; empty on SQLite
};

// The option --pg CONNINFO: measure on PostgreSQL too.
void addPostgresOption(QCommandLineParser &parser);
// SQLite, then PostgreSQL when --pg was given.
QList<BenchEngine> enginesToMeasure(const QCommandLineParser &parser);

} // namespace lm::bench
