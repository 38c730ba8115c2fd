#pragma once

#include "platform/core/DataTypes.h"
#include "platform/core/Errors.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace lm {

// A database error (constraint, syntax, I/O...): a Chinese message with the engine's own
// message after it, e.g. "字段值重复：ZH.BH（UNIQUE constraint failed: ZH.BH）".
class SqlError : public DataError
{
public:
    // fileFault: the engine could not read or write the database file as it should (no
    // permission, a read-only or damaged file, an I/O error). A connection that met one may
    // go on failing after the cause is gone: open a new one.
    explicit SqlError(const QString &message, bool fileFault = false) : DataError(message), m_fileFault(fileFault) {}
    bool fileFault() const { return m_fileFault; }

private:
    bool m_fileFault = false;
};

// A client's statement that does something clients may not do (attach a file, change the
// schema, end the server's transaction...); the message names it: "不允许执行的语句：ATTACH".
// Nothing of it has run.
class StatementRefused : public SqlError
{
public:
    using SqlError::SqlError;
};

// A client's statement stopped at the time limit: "语句执行超时（超过 120 秒）". It has written
// nothing; a statement that writes, stopped inside a transaction, takes the whole transaction
// back with it (the engine rolls it back).
class StatementTimedOut : public SqlError
{
public:
    using SqlError::SqlError;
};

// Who a statement runs for. The server's own statements run as they are; a client's (the SQL
// a client sends: command texts, filters, batch steps) run in a sandbox:
// - refused with StatementRefused: ATTACH, DETACH, VACUUM, ANALYZE, REINDEX, every schema
//   change (temporary and virtual tables too), transaction control (BEGIN, COMMIT, END,
//   ROLLBACK, SAVEPOINT, RELEASE), any PRAGMA other than reading table_info, table_xinfo,
//   index_list, index_info, index_xinfo, foreign_key_list, collation_list, schema_version,
//   user_version or data_version, any database other than "main", and the engine's own
//   diagnostic tables and functions;
// - AppUser.uPassword reads as NULL (select *, conditions, subqueries alike); it can still be
//   written, but a statement that writes and reads it (RETURNING it, copying it, checking
//   it in a WHERE) is refused;
// - each run stops after the connection's statement time limit (StatementTimedOut).
// A statement belongs for good to whoever it was compiled for: stepped later, or compiled
// again by the engine after a schema change, it keeps the same rules.
enum class StatementOwner { Server, Client };

// The column a client's statements read as NULL: AppUser.uPassword (names compare without
// regard to case). A value a client sends for it never is a stored one.
inline bool hiddenFromClients(const QString &table, const QString &column)
{
    return table.compare(QLatin1String("AppUser"), Qt::CaseInsensitive) == 0
        && column.compare(QLatin1String("uPassword"), Qt::CaseInsensitive) == 0;
}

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

// The rows of one query read a packet at a time, so that a large result goes to a client as
// it asks for it. It keeps its statement and, until it is done, the snapshot of the database
// its first read saw: writers and checkpoints of other connections carry on (a checkpoint
// cannot move past that snapshot, so the WAL file grows until the cursor is done). Cursors of
// one connection share that snapshot: a query started on a connection while one of its cursors
// is part-read sees what that cursor sees, not later commits. Destroy a cursor before its
// connection.
class SqlCursor
{
public:
    virtual ~SqlCursor() = default;

    // The columns as query() describes them; the types of columns without a declared type are
    // taken from the rows read so far.
    virtual QList<ColumnInfo> columns() const = 0;
    // Hands over up to maxRows rows (at least one, when one is left), ending early with the
    // row by which the values read in this call reach maxBytes (the bytes of text and blobs,
    // 8 for a number). True when more rows follow, false once the query is done. A client's
    // cursor keeps the client's rules, its time limit counting per call. After a failure the
    // cursor is spent: every later call throws.
    virtual bool read(RowReceiver &rows, int maxRows, qint64 maxBytes) = 0;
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
    // Starts a query whose rows are read in packets; see SqlCursor.
    virtual std::unique_ptr<SqlCursor> openCursor(const QString &sql, const QVariantMap &params) = 0;

    // Who the statements compiled from now on run for (the server when the connection opens);
    // returns the owner before. ClientStatements below sets and restores it. The connection's
    // own statements (tableColumns(), tableNames(), transactions, integrityCheck()) always run
    // as the server.
    virtual StatementOwner setStatementOwner(StatementOwner owner) = 0;
    // The time limit of each run of a client statement, in milliseconds; 0 (the default): none.
    // A wait for another connection's write lock is bounded by the busy timeout instead.
    virtual void setStatementTimeout(int milliseconds) = 0;

    // The columns of a table in their declared order; empty when there is no such table.
    virtual QList<ColumnInfo> tableColumns(const QString &table) = 0;
    virtual QStringList tableNames() = 0;
    // The key assigned by the last insert into a table with an autonumber column.
    virtual qint64 lastInsertId() = 0;
    // Whether an INSERT's or UPDATE's RETURNING gives the row as stored: so where nothing
    // changes a row after the statement that writes it.
    virtual bool returnsStoredRows() const = 0;

    // Transactions; use Transaction below rather than calling these directly.
    virtual void begin() = 0;    // takes the write lock at once (BEGIN IMMEDIATE)
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() = 0;

    // A consistent copy of the live database into a new file.
    virtual void backupTo(const QString &path) = 0;
    // "ok", or the engine's list of problems.
    virtual QString integrityCheck() = 0;

    // Whether the file this connection opened is still the database under its path: Moved
    // when it was moved, deleted or replaced (writes would go to a file nobody opens again),
    // Shrunk when it is smaller than this connection has seen it (a database file never
    // shrinks here: nothing vacuums it). Cheap: a look at the file, nothing read.
    enum class FileState { Sound, Moved, Shrunk };
    virtual FileState fileState() = 0;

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

// The statements compiled while it lives run for owner; the owner before comes back at its end.
class StatementsFor
{
public:
    StatementsFor(SqlConnection &db, StatementOwner owner) : m_db(db), m_previous(db.setStatementOwner(owner)) {}
    ~StatementsFor() { m_db.setStatementOwner(m_previous); }
    StatementsFor(const StatementsFor &) = delete;
    StatementsFor &operator=(const StatementsFor &) = delete;

private:
    SqlConnection &m_db;
    const StatementOwner m_previous;
};

// The statements compiled while it lives run for a client (see StatementOwner).
class ClientStatements : public StatementsFor
{
public:
    explicit ClientStatements(SqlConnection &db) : StatementsFor(db, StatementOwner::Client) {}
};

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
