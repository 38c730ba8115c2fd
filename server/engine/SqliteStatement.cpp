/*
 * Runs one compiled SQLite statement for a connection: binding parameters, stepping through rows,
 * handing each value to a RowReceiver, and reporting the result columns and change counts.
 * CompiledStatement owns the engine handle and keeps its column descriptions until the engine
 * recompiles it. SqliteStatement borrows that compiled form for one run and, on destruction, hands
 * it back through the connection's release() along with whether the run failed. Reading and
 * running happen under ActingFor for the statement's owner. Columns with no usable declared type
 * take their type from the values read.
 */
#include "server/engine/SqliteStatement.h"

#include "server/engine/RowSetBuilder.h"
#include "server/engine/SqlValues.h"
#include "server/engine/SqliteConnection.h"
#include "server/engine/SqliteErrorText.h"

#include <sqlite3.h>

#include <limits>

namespace lm {

SqlError sqliteError(sqlite3 *db, const QString &statement)
{
    // The extended code, so translations can tell SQLITE_CONSTRAINT_UNIQUE from other constraint
    // failures; isFileFault() masks it to the primary code itself.
    const int code = sqlite3_extended_errcode(db);
    const QString message = sqliteErrorText(code, QString::fromUtf8(sqlite3_errmsg(db)));
    return SqlError(statement.isEmpty() ? message : message + QLatin1Char('\n') + statement.trimmed(),
                    isFileFault(code));
}

CompiledStatement::CompiledStatement(sqlite3_stmt *handle, const QString &sql, StatementOwner owner,
                                     SchemaEffects effects, bool reusable)
    : handle(handle), sql(sql), hash(qHash(sql)), owner(owner), effects(effects), reusable(reusable)
{
}

CompiledStatement::~CompiledStatement()
{
    // The compiled form owns the handle, so finalizing happens here and nowhere else.
    sqlite3_finalize(handle);
}

SqliteStatement::SqliteStatement(SqliteConnection &connection, std::unique_ptr<CompiledStatement> compiled)
    : m_connection(connection), m_compiled(std::move(compiled)), m_statement(m_compiled->handle)
{
}

SqliteStatement::~SqliteStatement()
{
    // Ownership returns to the connection even after a failure; m_failed tells it how the run
    // ended.
    m_connection.release(std::move(m_compiled), m_failed);
}

void SqliteStatement::bind(const QVariantList &params)
{
    // The counts must match exactly: a statement with two '?' given three values throws, and the
    // message names both counts and the statement.
    const int expected = sqlite3_bind_parameter_count(m_statement);
    if (params.size() != expected)
        throw SqlError(QStringLiteral("语句需要 %1 个参数，给出的是 %2 个\n%3")
                           .arg(expected).arg(params.size()).arg(m_compiled->sql.trimmed()));
    for (int i = 0; i < expected; ++i)
        bindValue(i + 1, params[i]);
}

void SqliteStatement::bind(const QVariantMap &params)
{
    const int count = sqlite3_bind_parameter_count(m_statement);
    // Parameter indexes start at 1; a name comes back with its prefix, so ":bh" is looked up as
    // "bh".
    for (int i = 1; i <= count; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(m_statement, i);
        if (!rawName)
            throw SqlError(QStringLiteral("语句的参数是按位置的（?），不能按名称给出\n") + m_compiled->sql.trimmed());
        // Without ':', '@' or '$'.
        bindValue(i, namedParameter(params, QString::fromUtf8(rawName + 1), QString::fromUtf8(rawName), m_compiled->sql));
    }
}

void SqliteStatement::bindValue(int index, const QVariant &value)
{
    // storageValue() reduces the value to a stored form; any type not handled below binds as NULL.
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
        // SQLITE_TRANSIENT makes the engine copy the bytes, because text is a local that dies at
        // the end of this case.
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
    // A refused bind, e.g. an index out of range, is read from the connection's last error.
    if (rc != SQLITE_OK)
        throw sqliteError(m_connection.db());
}

bool SqliteStatement::step()
{
    // ROW and DONE are the only normal outcomes; any other code marks the run failed before
    // throwFailure() throws, and that call never returns.
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_failed = true;
    m_connection.throwFailure();
}

RowSet SqliteStatement::readAll()
{
    RowSetBuilder builder;
    RowSet result;
    result.columns = read(builder);
    result.rows = builder.takeRows();
    return result;
}

QList<ColumnInfo> SqliteStatement::read(RowReceiver &rows)
{
    constexpr qint64 all = std::numeric_limits<qint64>::max();
    readRows(rows, all, all);
    return columns();
}

bool SqliteStatement::readRows(RowReceiver &rows, qint64 maxRows, qint64 maxBytes)
{
    // After a failure a step would start the statement again from its first row.
    if (m_failed)
        throw SqlError(QStringLiteral("查询已因出错中止，请重新打开数据集"));
    // Started and no row pending: the statement is exhausted, so it is not stepped again.
    if (m_started && !m_hasRow)
        return false;
    // timed is true, so a client's deadline runs while rows are stepped.
    const SqliteConnection::ActingFor acting(m_connection, m_compiled->owner, true);
    if (!m_started) {
        m_started = true;
        m_hasRow = step();
        // Described after the first step: a statement compiled before a schema change is
        // compiled again by that step, and may then have other columns.
        describe();
        const qsizetype count = m_compiled->columns.size();
        // m_inferenceOf points into m_inferences, which is sized once here and never grown, so
        // those pointers stay valid.
        m_inferences.assign(count, {});
        m_inferenceOf.assign(count, nullptr);
        for (qsizetype i = 0; i < count; ++i)
            if (m_compiled->typedByValues[i])
                m_inferenceOf[i] = &m_inferences[i];
    }

    const int count = int(m_inferenceOf.size());
    qint64 rowCount = 0;
    qint64 bytes = 0;
    // Each row is handed over before stepping to the next, so m_hasRow tells the next call whether
    // a row is waiting. With maxRows 2 and 5 rows, the loop stops after 2 with the third already
    // stepped onto.
    while (m_hasRow) {
        rows.beginRow(count);
        for (int i = 0; i < count; ++i) {
            ColumnTypeInference *inference = m_inferenceOf[i];
            // One call into the engine per value: the connection is used by one thread only,
            // so the value itself can be read (what sqlite3_column_*() do, each with its lock).
            sqlite3_value *value = sqlite3_column_value(m_statement, i);
            switch (sqlite3_value_type(value)) {
            case SQLITE_INTEGER:
                rows.integer(sqlite3_value_int64(value));
                // Numbers count 8 bytes, text and blobs their length, NULLs nothing; the limit is
                // checked only after a whole row, so a call can pass maxBytes by one row.
                bytes += 8;
                if (inference)
                    inference->addInteger();
                break;
            case SQLITE_FLOAT:
                rows.real(sqlite3_value_double(value));
                bytes += 8;
                if (inference)
                    inference->addReal();
                break;
            case SQLITE_TEXT: {
                // The text and blob views are valid only until the next step, so they are handed
                // over and inferred from before that step.
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                const QByteArrayView utf8(text, sqlite3_value_bytes(value));
                rows.text(utf8);
                bytes += utf8.size();
                if (inference)
                    inference->addText(utf8);
                break;
            }
            case SQLITE_BLOB: {
                const auto *data = static_cast<const char *>(sqlite3_value_blob(value));
                const QByteArrayView blob(data, sqlite3_value_bytes(value));
                rows.blob(blob);
                bytes += blob.size();
                if (inference)
                    inference->addBlob();
                break;
            }
            default:
                rows.null();
                break;
            }
        }
        m_hasRow = step();
        // Even with maxRows 0, one row is handed over before this check breaks the loop.
        if (++rowCount >= maxRows || bytes >= maxBytes)
            break;
    }
    return m_hasRow;
}

QList<ColumnInfo> SqliteStatement::columns() const
{
    // A copy of the described columns; the inferred type and size replace the declared ones only
    // where a column is typed by its values.
    QList<ColumnInfo> columns = m_compiled->columns;
    for (size_t i = 0; i < m_inferenceOf.size(); ++i) {
        if (m_inferenceOf[i]) {
            const ColumnType type = m_inferenceOf[i]->result();
            columns[i].type = type.type;
            columns[i].size = type.size;
        }
    }
    return columns;
}

qint64 SqliteStatement::run()
{
    const SqliteConnection::ActingFor acting(m_connection, m_compiled->owner, true);
    // sqlite3_changes keeps the count of the last INSERT/UPDATE/DELETE, so a statement
    // that changed nothing (DDL, SELECT) is recognised by the unchanged total.
    sqlite3 *db = m_connection.db();
    // Example: an UPDATE of 3 rows raises the total by 3 and returns 3, while a CREATE TABLE
    // leaves the total unchanged and returns 0, even if an earlier INSERT left sqlite3_changes64
    // at 5.
    const qint64 totalBefore = sqlite3_total_changes64(db);
    while (step()) {
    }
    return sqlite3_total_changes64(db) == totalBefore ? 0 : sqlite3_changes64(db);
}

void SqliteStatement::describe()
{
    CompiledStatement &compiled = *m_compiled;
    // The recompile counter changes whenever the engine compiles the statement again; the initial
    // -1 forces the first description.
    const int recompiles = sqlite3_stmt_status(m_statement, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (compiled.describedAtRecompile == recompiles)
        return;
    const int count = sqlite3_column_count(m_statement);
    compiled.columns.clear();
    compiled.typedByValues.clear();
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(m_statement, i));
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, i));
        int notNull = 0;
        int autoIncrement = 0;
        const char *table = sqlite3_column_table_name(m_statement, i);
        const char *origin = sqlite3_column_origin_name(m_statement, i);
        // Only a column taken straight from a table has a table and origin; for an expression,
        // notNull and autoIncrement stay 0.
        if (table && origin) {
            sqlite3_table_column_metadata(m_connection.db(), sqlite3_column_database_name(m_statement, i), table,
                                          origin, nullptr, nullptr, &notNull, nullptr, &autoIncrement);
        }
        compiled.columns.append(describeDeclaredColumn(name, declared, notNull != 0, autoIncrement != 0));
        // For example, an expression column has no declared type, so its type is inferred from the
        // rows.
        compiled.typedByValues.append(columnTypeFromDeclared(declared).type == FieldType::Unknown);
    }
    compiled.describedAtRecompile = recompiles;
}

} // namespace lm
