#pragma once

#include "server/engine/SqlEngine.h"

#include <memory>

namespace lm::server {

// Opens every database the server's modules use: account sets, the account directory, the
// template, backup snapshots and uploads, the read-only connections of unfinished fetches.
// The modules name no engine; serving another engine is one more implementation of this.
class Databases
{
public:
    virtual ~Databases() = default;
    virtual std::unique_ptr<SqlConnection> open(const QString &path, const OpenOptions &options = {}) const = 0;
};

// SQLite files (openSqlite()).
class SqliteDatabases final : public Databases
{
public:
    std::unique_ptr<SqlConnection> open(const QString &path, const OpenOptions &options = {}) const override;
};

} // namespace lm::server
