#pragma once

#include "platform/core/DataTypes.h"
#include "platform/core/Errors.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace lm {

// A database error carrying the engine's own message (constraint, syntax, I/O...).
class SqlError : public DataError
{
public:
    using DataError::DataError;
};

// Takes the values of a query's rows one by one as the engine reads them, so that a large
// result can be passed on (into a network message, say) without being built as Rows first.
// Each row is beginRow() followed by one call per column.
class RowReceiver
{
public:
    virtual ~RowReceiver() = default;
    virtual void beginRow(int width) = 0;
    virtual void null() = 0;
    virtual void integer(qint64 value) = 0;
    virtual void real(double value) = 0;
    virtual void text(QByteArrayView utf8) = 0;   // as stored: the engine does not check the UTF-8
    virtual void blob(QByteArrayView bytes) = 0;
};

// One open database. Statements are portable SQL; text values come in as bound parameters
// (positional "?" or named ":name"). Not thread-safe: one connection per thread.
class SqlConnection
{
public:
    virtual ~SqlConnection() = default;

    // Runs a query and returns all its rows with a description of every column.
    virtual RowSet query(const QString &sql, const QVariantList &params = {}) = 0;
    // Named parameters (":XZBZ") bound by name.
    virtual RowSet query(const QString &sql, const QVariantMap &params) = 0;
    // As above, handing every value to rows instead of building them; the result describes
    // the columns exactly as the RowSet of the other forms does.
    virtual QList<ColumnInfo> query(const QString &sql, const QVariantMap &params, RowReceiver &rows) = 0;
    // Runs a statement that returns no rows; the result is the number of rows it changed.
    virtual qint64 execute(const QString &sql, const QVariantList &params = {}) = 0;
    // Named parameters, as for query().
    virtual qint64 execute(const QString &sql, const QVariantMap &params) = 0;
    // Runs a script of several statements (schema files, seed data).
    virtual void executeScript(const QString &sql) = 0;

    // The columns of a table in their declared order; empty when there is no such table.
    virtual QList<ColumnInfo> tableColumns(const QString &table) = 0;
    virtual QStringList tableNames() = 0;
    // The key assigned by the last insert into a table with an autonumber column.
    virtual qint64 lastInsertId() = 0;

    // Transactions; use Transaction below rather than calling these directly.
    virtual void begin() = 0;    // takes the write lock at once (BEGIN IMMEDIATE)
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() = 0;

    // A consistent copy of the live database into a new file.
    virtual void backupTo(const QString &path) = 0;
    // "ok", or the engine's list of problems.
    virtual QString integrityCheck() = 0;

    virtual QString path() const = 0;
};

struct OpenOptions
{
    bool create = false;     // create the file when it does not exist
    bool readOnly = false;
    int busyTimeoutMs = 10000;
};

// Opens an SQLite database: WAL journal, synchronous=FULL, a busy timeout and the
// collation PINYIN (Chinese text in pinyin order, ASCII without case). A missing file
// (unless create), a non-database or a damaged file fails here with SqlError.
std::unique_ptr<SqlConnection> openSqlite(const QString &path, const OpenOptions &options = {});

// Rolls back unless committed, so a failure half-way leaves nothing written.
class Transaction
{
public:
    explicit Transaction(SqlConnection &db) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try { m_db.rollback(); } catch (...) {}
        }
    }
    void commit() { m_db.commit(); m_done = true; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    SqlConnection &m_db;
    bool m_done = false;
};

} // namespace lm
