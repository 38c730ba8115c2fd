#include "server/engine/SqliteStatement.h"

#include "server/engine/ColumnTypes.h"
#include "server/engine/SqlValues.h"

#include <sqlite3.h>

#include <optional>

namespace lm {

SqlError sqliteError(sqlite3 *db, const QString &statement)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    if (statement.isEmpty())
        return SqlError(message);
    return SqlError(message + QLatin1Char('\n') + statement.trimmed());
}

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql)
    : m_db(db), m_sql(sql)
{
    const QByteArray text = sql.toUtf8();
    const char *tail = nullptr;
    // The length includes the terminating NUL, which spares SQLite a copy.
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size() + 1), &m_statement, &tail) != SQLITE_OK)
        throw sqliteError(db, sql);
    if (!m_statement)
        throw SqlError(QStringLiteral("The statement is empty"));

    // Whatever follows must compile to nothing: blanks, comments and ';' only.
    const int rest = int(text.constData() + text.size() + 1 - tail);
    sqlite3_stmt *next = nullptr;
    const int rc = sqlite3_prepare_v2(db, tail, rest, &next, nullptr);
    if (rc != SQLITE_OK || next) {
        sqlite3_finalize(next);
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw SqlError(QStringLiteral("Only one statement can be run at a time\n") + sql.trimmed());
    }
}

SqliteStatement::SqliteStatement(sqlite3 *db, sqlite3_stmt *statement, const QString &sql)
    : m_db(db), m_statement(statement), m_sql(sql)
{
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(const QVariantList &params)
{
    const int expected = sqlite3_bind_parameter_count(m_statement);
    if (params.size() != expected)
        throw SqlError(QStringLiteral("The statement takes %1 parameter(s) but %2 were given\n%3")
                           .arg(expected).arg(params.size()).arg(m_sql.trimmed()));
    for (int i = 0; i < expected; ++i)
        bindValue(i + 1, params[i]);
}

void SqliteStatement::bind(const QVariantMap &params)
{
    const int count = sqlite3_bind_parameter_count(m_statement);
    for (int i = 1; i <= count; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(m_statement, i);
        if (!rawName)
            throw SqlError(QStringLiteral("Positional parameters cannot be bound by name\n") + m_sql.trimmed());
        const QString name = QString::fromUtf8(rawName + 1); // without ':', '@' or '$'
        auto it = params.constFind(name);
        if (it == params.constEnd()) {
            // Names in statements follow the engine's rule: case does not matter.
            for (it = params.constBegin(); it != params.constEnd(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    break;
        }
        if (it == params.constEnd())
            throw SqlError(QStringLiteral("No value for parameter %1\n%2")
                               .arg(QString::fromUtf8(rawName), m_sql.trimmed()));
        bindValue(i, it.value());
    }
}

void SqliteStatement::bindValue(int index, const QVariant &value)
{
    const QVariant stored = storageValue(value);
    int rc = SQLITE_OK;
    switch (stored.typeId()) {
    case QMetaType::LongLong:
        rc = sqlite3_bind_int64(m_statement, index, stored.toLongLong());
        break;
    case QMetaType::Double:
        rc = sqlite3_bind_double(m_statement, index, stored.toDouble());
        break;
    case QMetaType::QString: {
        const QByteArray text = stored.toString().toUtf8();
        rc = sqlite3_bind_text64(m_statement, index, text.constData(), sqlite3_uint64(text.size()),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        rc = sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                 SQLITE_TRANSIENT);
        break;
    }
    default:
        rc = sqlite3_bind_null(m_statement, index);
        break;
    }
    if (rc != SQLITE_OK)
        throw sqliteError(m_db);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw sqliteError(m_db);
}

RowSet SqliteStatement::readAll()
{
    RowSet result;
    result.columns = describeColumns();
    const int count = int(result.columns.size());

    // Columns without a usable declared type are typed by their values once all are read.
    QList<std::optional<ColumnTypeInference>> inferences(count);
    for (int i = 0; i < count; ++i)
        if (columnTypeFromDeclared(result.columns[i].declaredType).type == FieldType::Unknown)
            inferences[i].emplace();

    while (step()) {
        Row row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            row.append(columnValue(i));
            if (inferences[i])
                inferences[i]->add(row.last());
        }
        result.rows.append(std::move(row));
    }

    for (int i = 0; i < count; ++i) {
        if (inferences[i]) {
            const ColumnType type = inferences[i]->result();
            result.columns[i].type = type.type;
            result.columns[i].size = type.size;
        }
    }
    return result;
}

qint64 SqliteStatement::run()
{
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE, so a statement
    // that changed nothing (DDL, SELECT) is recognised by the unchanged total.
    const qint64 totalBefore = sqlite3_total_changes64(m_db);
    while (step()) {
    }
    return sqlite3_total_changes64(m_db) == totalBefore ? 0 : sqlite3_changes64(m_db);
}

QList<ColumnInfo> SqliteStatement::describeColumns() const
{
    QList<ColumnInfo> columns;
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, i));
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, i));
        int notNull = 0;
        int autoIncrement = 0;
        const char *table = sqlite3_column_table_name(m_statement, i);
        const char *origin = sqlite3_column_origin_name(m_statement, i);
        if (table && origin) {
            sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(m_statement, i), table,
                                          origin, nullptr, nullptr, &notNull, nullptr, &autoIncrement);
        }
        columns.append(describeDeclaredColumn(name, declared, notNull != 0, autoIncrement != 0));
    }
    return columns;
}

QVariant SqliteStatement::columnValue(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        const int size = sqlite3_column_bytes(m_statement, column);
        return size > 0 ? QByteArray(data, size) : QByteArray("", 0);
    }
    default:
        return {};
    }
}

} // namespace lm
