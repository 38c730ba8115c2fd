#pragma once

#include "server/engine/ColumnTypes.h"
#include "server/engine/SqlEngine.h"

#include <QVariantMap>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lm {

class SqliteConnection;

// The failure last reported on db, as sqliteErrorText() words it; the statement, when given,
// follows on a line of its own.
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
    CompiledStatement(sqlite3_stmt *handle, const QString &sql, StatementOwner owner, SchemaEffects effects,
                      bool reusable);
    ~CompiledStatement();
    CompiledStatement(const CompiledStatement &) = delete;
    CompiledStatement &operator=(const CompiledStatement &) = delete;

    sqlite3_stmt *const handle;
    const QString sql;
    const size_t hash;          // of sql
    // The authorizer's answers are part of the compiled form: a client's statement is never
    // run for the server, nor the other way round.
    const StatementOwner owner;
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
    // Hands over the next rows as SqlCursor::read() does; true when more rows follow.
    bool readRows(RowReceiver &rows, qint64 maxRows, qint64 maxBytes);
    // The columns as described so far, the types of those without a declared type taken
    // from the rows read so far.
    QList<ColumnInfo> columns() const;
    // Describes the columns as the statement is compiled now; the first step describes them
    // again when it compiled the statement anew.
    void describe();
    // Runs to the end, discarding rows; the result is the number of rows the statement changed.
    qint64 run();

private:
    bool step();
    void bindValue(int index, const QVariant &value);

    SqliteConnection &m_connection;
    std::unique_ptr<CompiledStatement> m_compiled;
    sqlite3_stmt *m_statement;
    bool m_started = false;
    bool m_hasRow = false;   // stepped onto a row not handed over yet
    bool m_failed = false;
    // Per column without a usable declared type, its values so far; null for the others.
    std::vector<ColumnTypeInference> m_inferences;
    std::vector<ColumnTypeInference *> m_inferenceOf;
};

} // namespace lm
