/*
 * Caches, per connection, the column descriptions of PostgreSQL tables and uses them to describe a
 * query's result columns. load runs one catalog query for a table chosen by oid or by name. It
 * builds each column from a comment that declares it, or otherwise from format_type, and records
 * check constraints and the spellings of column names. Tables are kept by oid, and also by name
 * when they are in schema public. table() consults these maps and queries only on a miss, and
 * describe() uses table() to find each result field's origin column.
 */
#include "server/engine/PostgresColumns.h"

#include "server/engine/ColumnTypes.h"

#include <QRegularExpression>

#include <libpq-fe.h>

namespace lm {

namespace {

// Tables remembered per connection; a schema has far fewer, a runaway caller starts again.
constexpr int KeptTables = 256;

// The type of a column without a declaration in its comment, from PostgreSQL's name of its
// type (format_type: "character varying(12)", "citext", "bigint").
ColumnType typeOfUndeclared(const QString &formatted)
{
    // A declaration known to the engine's own table wins. PostgreSQL names outside it, such as
    // "character varying(12)" or "citext", fall through to the checks below.
    const ColumnType declared = columnTypeFromDeclared(formatted);
    if (declared.type != FieldType::Unknown)
        return declared;
    static const QRegularExpression width(QStringLiteral(R"(\((\d+)\))"));
    // The first parenthesised number is the width: "character varying(12)" gives 12, and a name
    // without one gives 0.
    const int size = width.match(formatted).captured(1).toInt();
    if (formatted.startsWith(QLatin1String("character")))
        return {FieldType::String, size};
    if (formatted == QLatin1String("citext"))
        return {FieldType::Memo, 0};
    if (formatted.startsWith(QLatin1String("numeric")))
        return {FieldType::Float, 0};
    if (formatted.startsWith(QLatin1String("timestamp")))
        return {FieldType::DateTime, 0};
    return {FieldType::String, 0};
}

// A column as its comment declares it ("BH VARCHAR(4)"), or as PostgreSQL types it when the
// comment does not name the column.
ColumnInfo describeColumn(const QString &column, const QString &comment, bool notNull, bool identity,
                          const QString &formatted)
{
    // The comment's first word names the column and the rest is its declaration. "BH VARCHAR(4)
    // AUTOINCREMENT" gives the name BH and the declaration "VARCHAR(4) AUTOINCREMENT".
    const QString text = comment.simplified();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString name = space < 0 ? text : text.left(space);
    // The match ignores case and the comment's spelling is kept, so column bh with a comment
    // starting "BH" is reported as BH.
    if (name.compare(column, Qt::CaseInsensitive) == 0) {
        QString declared = space < 0 ? QString() : text.mid(space + 1);
        static const QRegularExpression autoIncrement(QStringLiteral(R"(\s*\bAUTOINCREMENT$)"),
                                                      QRegularExpression::CaseInsensitiveOption);
        // The trailing AUTOINCREMENT marker is removed before parsing. Otherwise "INTEGER
        // AUTOINCREMENT" would match the declared-type pattern as a two-word name that is in no
        // table row, and come out as Unknown.
        const bool counted = declared.contains(autoIncrement);
        declared.remove(autoIncrement);
        // The database fills in a key it numbers: a row may leave it empty.
        return describeDeclaredColumn(name, declared, notNull && !(counted || identity), counted || identity);
    }
    // This call supplies the name and nullability. Its type is then replaced from
    // typeOfUndeclared, which also knows citext, numeric, timestamp and character widths.
    ColumnInfo info = describeDeclaredColumn(column, formatted, notNull && !identity, identity);
    const ColumnType type = typeOfUndeclared(formatted);
    info.type = identity && (type.type == FieldType::Integer || type.type == FieldType::LargeInt) ? FieldType::AutoInc
                                                                                                  : type.type;
    info.size = type.size;
    return info;
}

QString text(const PGresult *result, int row, int column)
{
    // A NULL cell becomes an empty string, so toInt and toUInt give 0 and a "t" test reads it as
    // false.
    return PQgetisnull(result, row, column) ? QString() : QString::fromUtf8(PQgetvalue(result, row, column));
}

} // namespace

const ColumnInfo *PostgresTable::column(int number) const
{
    // numbers and columns are appended in step by load, so an index into one addresses the other.
    // An attribute number that was not loaded gives null.
    const qsizetype i = numbers.indexOf(number);
    return i < 0 ? nullptr : &columns[i];
}

const PostgresTable *PostgresColumns::table(unsigned oid)
{
    const auto known = m_byOid.constFind(oid);
    if (known != m_byOid.constEnd())
        return known.value().get();
    return load("c.oid = $1::oid", QByteArray::number(oid));
}

const PostgresTable *PostgresColumns::table(const QString &name)
{
    const auto known = m_oidByName.constFind(name.toLower());
    if (known != m_oidByName.constEnd())
        return table(known.value());
    // Restricted to schema public and to the relation kinds r, p, v, m and f. The name is compared
    // as lower($1), matching how PostgreSQL stores unquoted names.
    return load("c.relnamespace = 'public'::regnamespace AND c.relname = lower($1) AND c.relkind IN ('r', 'p', 'v', 'm', 'f')",
                name.toUtf8());
}

const PostgresTable *PostgresColumns::known(const QString &name) const
{
    // Never queries the database: the result is null for a name that was not loaded before.
    const auto oid = m_oidByName.constFind(name.toLower());
    return oid == m_oidByName.constEnd() ? nullptr : m_byOid.value(oid.value()).get();
}

void PostgresColumns::clear()
{
    m_byOid.clear();
    m_oidByName.clear();
}

const PostgresTable *PostgresColumns::load(const char *condition, const QByteArray &argument)
{
    // Gives one row per live column (attnum > 0 and not dropped). The LEFT JOIN still yields one
    // row, with a null attnum, for a table without columns. The fields are: oid, name, table
    // comment, attnum, attname, column comment, not-null, identity, format_type, the check
    // constraints, and whether the table is in schema public.
    const QByteArray sql = QByteArrayLiteral(
        "SELECT c.oid, c.relname, obj_description(c.oid, 'pg_class'), a.attnum, a.attname,"
        " col_description(c.oid, a.attnum), a.attnotnull, a.attidentity <> '', format_type(a.atttypid, a.atttypmod),"
        " (SELECT string_agg(conname || E'\\x1f' || pg_get_constraintdef(k.oid), E'\\x1e')"
        "    FROM pg_constraint k WHERE k.conrelid = c.oid AND k.contype = 'c'),"
        " c.relnamespace = 'public'::regnamespace"
        " FROM pg_class c LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped"
        " WHERE ") + condition + " ORDER BY a.attnum";
    // The argument travels as a bound parameter. Only condition, one of this file's fixed
    // literals, is pasted into the SQL.
    const char *values[] = {argument.constData()};
    const PostgresResult result(PQexecParams(m_connection, sql.constData(), 1, nullptr, values, nullptr, nullptr, 0));
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw SqlError(postgresErrorText(failureOf(result.get())), PQstatus(m_connection) != CONNECTION_OK);
    const int rows = PQntuples(result.get());
    // For an unknown relation nothing is cached, so a later call queries again.
    if (rows == 0)
        return nullptr;

    auto table = std::make_shared<PostgresTable>();
    const unsigned oid = text(result.get(), 0, 0).toUInt();
    const QString relation = text(result.get(), 0, 1);
    // The first word of the table comment is used as the name only when it equals the relation
    // name ignoring case. For example, relation zh with comment "ZH accounts" is named ZH.
    const QString tableComment = text(result.get(), 0, 2).simplified().section(QLatin1Char(' '), 0, 0);
    table->name = tableComment.compare(relation, Qt::CaseInsensitive) == 0 ? tableComment : relation;
    for (int row = 0; row < rows; ++row) {
        // A null attnum is the single joined row of a table without columns.
        if (PQgetisnull(result.get(), row, 3))
            continue;
        const QString column = text(result.get(), row, 4);
        const ColumnInfo info = describeColumn(column, text(result.get(), row, 5), text(result.get(), row, 6) == QLatin1String("t"),
                                               text(result.get(), row, 7) == QLatin1String("t"), text(result.get(), row, 8));
        table->columns.append(info);
        table->numbers.append(text(result.get(), row, 3).toInt());
        // spellings maps PostgreSQL's column name to its declared spelling, for example bh to BH.
        table->spellings.insert(column, info.name);
    }
    // Constraint names may hold any character but the separators (unit and record separator).
    for (const QString &check : text(result.get(), 0, 9).split(QChar(0x1e), Qt::SkipEmptyParts))
        table->checks.insert(check.section(QChar(0x1f), 0, 0), check.section(QChar(0x1f), 1));

    // At 256 tables the whole cache is dropped rather than one entry, and later lookups reload
    // from the catalog.
    if (m_byOid.size() >= KeptTables)
        clear();
    m_byOid.insert(oid, table);
    // Names find the tables of schema public (the server's), not the client's views.
    if (text(result.get(), 0, 10) == QLatin1String("t"))
        m_oidByName.insert(relation, oid);
    return table.get();
}

PostgresResultShape PostgresColumns::describe(const PGresult *description, const QHash<QString, QString> &spellings)
{
    PostgresResultShape shape;
    const int count = PQnfields(description);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(PQfname(description, i));
        // PQftable and PQftablecol give 0 for a field that is not a plain table column, such as an
        // expression, so such fields skip the catalog lookup.
        const unsigned oid = PQftable(description, i);
        const int number = PQftablecol(description, i);
        const PostgresTable *origin = oid != 0 && number > 0 ? table(oid) : nullptr;
        const ColumnInfo *column = origin ? origin->column(number) : nullptr;
        ColumnInfo info;
        if (column) {
            info = *column;
            // A field name other than the lower-cased source name is an alias. It is reported as
            // spellings maps it, or as returned when it has no mapping.
            if (name != column->name.toLower())
                info.name = spellings.value(name, name);
        } else {
            // Fields without an origin column become String through the empty-declaration
            // fallback, and typedByValues marks them true.
            info = describeDeclaredColumn(spellings.value(name, name), QString(), false, false);
        }
        shape.columns.append(info);
        // kinds holds, per field in order, postgresValueKind of the field's type oid.
        shape.kinds.push_back(postgresValueKind(PQftype(description, i)));
        shape.typedByValues.push_back(column == nullptr);
    }
    return shape;
}

} // namespace lm
