#pragma once

#include "server/engine/PostgresResult.h"
#include "server/engine/SqlEngine.h"

#include <QHash>
#include <QString>

#include <memory>

struct pg_conn;
typedef struct pg_conn PGconn;

namespace lm {

// A table or view as the schema declares it. Each column's comment holds its declared name
// and type ("DJBH VARCHAR(12)", "ID INTEGER AUTOINCREMENT"), so that it is described exactly
// as the SQLite engine describes the same column; a column without one is described from its
// PostgreSQL type.
struct PostgresTable
{
    QString name;                        // the table comment's spelling, else PostgreSQL's
    QList<ColumnInfo> columns;           // in their declared order
    QList<int> numbers;                  // per column, its number in PostgreSQL (attnum)
    QHash<QString, QString> spellings;   // folded column name -> declared spelling
    QHash<QString, QString> checks;      // check constraint name -> its definition

    const ColumnInfo *column(int number) const;
};

// The tables a connection has met, read from the catalogue once each: statements that use a
// known table ask the catalogue nothing. Their own schema changes clear it.
class PostgresColumns
{
public:
    explicit PostgresColumns(PGconn *connection) : m_connection(connection) {}

    // The table or view with this number (pg_class.oid), read when unknown; null when none.
    const PostgresTable *table(unsigned oid);
    // The table or view of schema public with this name (without regard to case).
    const PostgresTable *table(const QString &name);
    // The table with this name (as PostgreSQL names it) when it has been read already: after
    // a failure inside a transaction nothing can be asked.
    const PostgresTable *known(const QString &name) const;
    void clear();

    // The columns of a statement's result from libpq's description of it (PQdescribePrepared):
    // a column taken from a table is that column (named as declared unless the statement
    // renames it), any other is named as the statement spells it and typed by its values.
    PostgresResultShape describe(const PGresult *description, const QHash<QString, QString> &spellings);

private:
    const PostgresTable *load(const char *condition, const QByteArray &argument);

    PGconn *m_connection;
    QHash<unsigned, std::shared_ptr<PostgresTable>> m_byOid;
    QHash<QString, unsigned> m_oidByName;   // folded name -> oid
};

} // namespace lm
