#pragma once

#include "server/engine/SqlEngine.h"

#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;

namespace lm {

// The engine's own message for the last failure on db; the statement is appended when the
// message is about its text (syntax, unknown names).
SqlError sqliteError(sqlite3 *db, const QString &statement = {});

// One compiled statement, finalized on destruction.
class SqliteStatement
{
public:
    // Compiles sql, which must hold exactly one statement (blanks, comments and ';' may follow).
    SqliteStatement(sqlite3 *db, const QString &sql);
    // Takes over a statement compiled by the caller (scripts compile one at a time).
    SqliteStatement(sqlite3 *db, sqlite3_stmt *statement, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bind(const QVariantList &params);
    void bind(const QVariantMap &params);

    // Runs to the end and returns every row with its column descriptions.
    RowSet readAll();
    // Runs to the end, discarding rows; the result is the number of rows the statement changed.
    qint64 run();

private:
    bool step();
    void bindValue(int index, const QVariant &value);
    QList<ColumnInfo> describeColumns() const;
    QVariant columnValue(int column) const;

    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
};

} // namespace lm
