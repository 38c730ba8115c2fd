#pragma once

#include "server/engine/SqlEngine.h"

#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

namespace lm {

class SqliteConnection;

// The engine's own message for the last failure on db; the statement is appended when the
// message is about its text (syntax, unknown names).
SqlError sqliteError(sqlite3 *db, const QString &statement = {});

// What running a statement does to what a connection knows of the schema.
struct SchemaEffects
{
    bool changesSchema = false;   // creates, alters or drops something; attaches or detaches a database
    bool rollsBack = false;       // may undo such a change made earlier in the transaction
};

// A statement as the engine compiled it, with what the connection learnt about it; finalized
// on destruction.
struct CompiledStatement
{
    CompiledStatement(sqlite3_stmt *handle, const QString &sql, SchemaEffects effects, bool reusable);
    ~CompiledStatement();
    CompiledStatement(const CompiledStatement &) = delete;
    CompiledStatement &operator=(const CompiledStatement &) = delete;

    sqlite3_stmt *const handle;
    const QString sql;
    const size_t hash;          // of sql
    const SchemaEffects effects;
    const bool reusable;        // worth keeping for another run (not a piece of a script)

    // The result columns as last described, kept until the engine recompiles the statement
    // (it does so by itself after a schema change).
    QList<ColumnInfo> columns;
    QList<bool> typedByValues;   // per column: no usable declared type
    int describedAtRecompile = -1;
};

// One run of a compiled statement. When it ends, the statement is reset and goes back to the
// connection that compiled it.
class SqliteStatement
{
public:
    SqliteStatement(SqliteConnection &connection, std::unique_ptr<CompiledStatement> compiled);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bind(const QVariantList &params);
    void bind(const QVariantMap &params);

    // Runs to the end and returns every row with its column descriptions.
    RowSet readAll();
    // Runs to the end handing every value to rows; returns the column descriptions.
    QList<ColumnInfo> read(RowReceiver &rows);
    // Runs to the end, discarding rows; the result is the number of rows the statement changed.
    qint64 run();

private:
    bool step();
    void bindValue(int index, const QVariant &value);
    void describe();

    SqliteConnection &m_connection;
    std::unique_ptr<CompiledStatement> m_compiled;
    sqlite3_stmt *m_statement;
    bool m_failed = false;
};

} // namespace lm
