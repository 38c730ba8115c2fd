#include "server/engine/PostgresConnection.h"

#include "server/engine/PostgresCursor.h"
#include "server/engine/PostgresErrorText.h"
#include "server/engine/PostgresSandbox.h"
#include "server/engine/RowSetBuilder.h"
#include "server/engine/SqlValues.h"

#include <QLocale>

#include <libpq-fe.h>

#include <algorithm>
#include <exception>

namespace lm {

namespace {

// Statements kept prepared per connection; a session's repeated statements fit with room to spare.
constexpr int KeptStatements = 64;

// Statements prepared on the server and described once: those that read or write rows. Others
// (transactions, savepoints, schema changes) run as they are, in one round trip.
bool isPrepared(const PostgresStatementText &text)
{
    for (const char *word : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "VALUES"})
        if (text.firstWord == QLatin1String(word))
            return true;
    return false;
}

bool changesSchema(const PostgresStatementText &text)
{
    for (const char *word : {"CREATE", "ALTER", "DROP", "COMMENT"})
        if (text.firstWord == QLatin1String(word))
            return true;
    return false;
}

bool rollsBack(const PostgresStatementText &text)
{
    return text.firstWord == QLatin1String("ROLLBACK") || text.firstWord == QLatin1String("ABORT");
}

// Savepoints and their release or rollback run alike whoever the session acts for: the role
// set stays, and a change set's savepoints cost no switch to the server's role and back.
bool stepsTransaction(const PostgresStatementText &text)
{
    for (const char *word : {"SAVEPOINT", "RELEASE", "ROLLBACK"})
        if (text.firstWord == QLatin1String(word))
            return true;
    return false;
}

qint64 rowsChanged(const PGresult *result)
{
    const QByteArray status(PQcmdStatus(const_cast<PGresult *>(result)));
    for (const char *command : {"INSERT ", "UPDATE ", "DELETE ", "MERGE "}) {
        if (status.startsWith(command))
            return QByteArray(PQcmdTuples(const_cast<PGresult *>(result))).toLongLong();
    }
    return 0;
}

bool succeeded(const PGresult *result)
{
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
}

QString connectionText(PGconn *connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

void ignoreNotice(void *, const char *)
{
}

} // namespace

PostgresConnection::PostgresConnection(const PostgresTarget &target, const OpenOptions &options)
    : m_target(target), m_tables(nullptr), m_readOnly(options.readOnly)
{
    const QByteArray connection = target.connection.toUtf8();
    const QByteArray database = target.database.toUtf8();
    // The connection string comes first, expanded; the database and encoding given after it win.
    const char *keywords[] = {"dbname", "dbname", "client_encoding", "fallback_application_name", nullptr};
    const char *values[] = {connection.constData(), database.constData(), "UTF8", "LmServer", nullptr};
    m_connection = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(m_connection) != CONNECTION_OK) {
        const QString reason = connectionText(m_connection);
        PQfinish(m_connection);
        m_connection = nullptr;
        throw SqlError(QStringLiteral("无法连接数据库服务器：%1").arg(reason), true);
    }
    PQsetNoticeProcessor(m_connection, ignoreNotice, nullptr);
    m_tables = PostgresColumns(m_connection);
    // The statement inspection reads strings as standard SQL does: a backslash is a character.
    // Values are read as text: doubles in full (shortest exact form) and blobs in hex, whatever
    // the site set as defaults for the database or the role.
    QByteArray setUp = "SET standard_conforming_strings = on; SET extra_float_digits = 3; SET bytea_output = 'hex'";
    // A wait for another connection's row or table lock is bounded as a busy SQLite file is.
    if (options.busyTimeoutMs > 0)
        setUp += "; SET lock_timeout = " + QByteArray::number(options.busyTimeoutMs);
    if (options.readOnly)
        setUp += "; SET default_transaction_read_only = on";
    try {
        command(setUp);
    } catch (...) {
        PQfinish(m_connection);
        throw;
    }
}

PostgresConnection::~PostgresConnection()
{
    PQfinish(m_connection);
}

int PostgresConnection::transactionStatus() const
{
    return PQtransactionStatus(m_connection);
}

void PostgresConnection::command(const QByteArray &sql)
{
    const PostgresResult result(PQexec(m_connection, sql.constData()));
    if (!succeeded(result.get()))
        throwFailure(result.get(), StatementOwner::Server);
}

void PostgresConnection::throwFailure(const PGresult *result, StatementOwner owner, const QString &statement)
{
    if (PQstatus(m_connection) != CONNECTION_OK) {
        throw SqlError(QStringLiteral("与数据库服务器的连接已中断（%1）").arg(connectionText(m_connection)), true);
    }
    PostgresFailure failure = failureOf(result);
    if (failure.sqlState == QLatin1String("57014") && owner == StatementOwner::Client)
        throw StatementTimedOut(statementTimeoutText(m_timeoutMs));
    const PostgresTable *table = m_tables.known(failure.table);
    if (!table && !failure.table.isEmpty() && transactionStatus() == PQTRANS_IDLE)
        table = m_tables.table(failure.table);
    if (table) {
        failure.table = table->name;
        failure.columnSpellings = table->spellings;
        const char *constraint = PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME);
        if (constraint)
            failure.checkDefinition = table->checks.value(QString::fromUtf8(constraint));
    }
    const QString text = postgresErrorText(failure);
    // A statement that did not compile is named; the server refused its text.
    const bool aboutText = failure.sqlState.startsWith(QLatin1String("42")) && !statement.isEmpty();
    throw SqlError(aboutText ? text + QLatin1Char('\n') + statement.trimmed() : text,
                   isPostgresServerFault(failure.sqlState));
}

void PostgresConnection::actFor(StatementOwner owner)
{
    const Mode wanted = owner == StatementOwner::Client ? Mode::Client : Mode::Server;
    if (m_mode == wanted && (wanted == Mode::Server || m_modeTimeoutMs == m_timeoutMs))
        return;
    // A failed transaction refuses every statement but its rollback, which needs no role.
    if (transactionStatus() == PQTRANS_INERROR)
        return;
    if (wanted == Mode::Client && m_target.clientRole.isEmpty())
        throw SqlError(QStringLiteral("没有设定客户端语句使用的数据库角色"));
    m_mode = Mode::Unknown;
    command(wanted == Mode::Client ? clientSessionCommands(m_target.clientRole, m_timeoutMs) : serverSessionCommands());
    m_mode = wanted;
    m_modeTimeoutMs = m_timeoutMs;
}

std::shared_ptr<const PostgresConnection::Statement> PostgresConnection::statement(const QString &sql)
{
    auto &kept = m_statements[m_owner == StatementOwner::Client ? 1 : 0];
    const auto found = kept.constFind(sql);
    if (found != kept.constEnd()) {
        found.value()->lastUse = ++m_clock;
        return found.value();
    }

    auto made = std::make_shared<Statement>();
    made->sql = sql;
    made->text = postgresStatementText(sql);
    made->owner = m_owner;
    if (made->text.empty)
        throw SqlError(QStringLiteral("SQL 语句是空的"));
    if (made->text.severalStatements)
        throw SqlError(QStringLiteral("一次只能执行一条 SQL 语句\n") + sql.trimmed());
    if (m_owner == StatementOwner::Client) {
        const QString refused = refusedClientStatement(made->text);
        if (!refused.isEmpty())
            throw StatementRefused(refused + QLatin1Char('\n') + sql.trimmed());
    }
    made->utf8 = made->text.text.toUtf8();
    if (!isPrepared(made->text))
        return made;

    // Names in the statement resolve as they do for its owner (the client's AppUser is a view).
    actFor(m_owner);
    made->name = "lm_s" + QByteArray::number(++m_names);
    {
        const PostgresResult prepared(PQprepare(m_connection, made->name.constData(), made->utf8.constData(), 0, nullptr));
        if (!succeeded(prepared.get())) {
            noteFinished(*made, true);
            throwFailure(prepared.get(), m_owner, sql);
        }
    }
    made->lastUse = ++m_clock;
    kept.insert(sql, made);
    const PostgresResult description(PQdescribePrepared(m_connection, made->name.constData()));
    if (!succeeded(description.get())) {
        forget(*made);
        throwFailure(description.get(), m_owner, sql);
    }
    made->shape = m_tables.describe(description.get(), made->text.spellings);
    // The table a statement writes is known before it can fail: a failure inside a
    // transaction leaves nothing to ask, and its message names the table's columns.
    if (!made->text.target.isEmpty())
        m_tables.table(made->text.target);

    if (kept.size() > KeptStatements) {
        const auto oldest = std::min_element(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
            return a->lastUse < b->lastUse;
        });
        forget(**oldest);
    }
    return made;
}

void PostgresConnection::forget(const Statement &statement)
{
    const std::shared_ptr<Statement> keep = m_statements[statement.owner == StatementOwner::Client ? 1 : 0].take(statement.sql);
    // Inside a failed transaction nothing runs: the statement stays prepared until the session ends.
    if (!statement.name.isEmpty() && transactionStatus() != PQTRANS_INERROR)
        PostgresResult(PQexec(m_connection, ("DEALLOCATE " + statement.name).constData()));
}

PostgresConnection::Parameters PostgresConnection::parameters(const Statement &statement, const QVariantList &params) const
{
    const qsizetype expected = statement.text.parameterNames.size();
    if (params.size() != expected)
        throw SqlError(QStringLiteral("语句需要 %1 个参数，给出的是 %2 个\n%3")
                           .arg(expected).arg(params.size()).arg(statement.sql.trimmed()));
    Parameters result;
    result.values.reserve(expected);
    for (const QVariant &param : params) {
        const QVariant stored = storageValue(param);
        const bool null = !stored.isValid();
        switch (stored.typeId()) {
        case QMetaType::LongLong:
            result.values.push_back(QByteArray::number(stored.toLongLong()));
            break;
        case QMetaType::Double:
            result.values.push_back(QByteArray::number(stored.toDouble(), 'g', QLocale::FloatingPointShortest));
            break;
        case QMetaType::QString:
            result.values.push_back(stored.toString().toUtf8());
            break;
        case QMetaType::QByteArray:
            result.values.push_back(stored.toByteArray());
            break;
        default:
            result.values.push_back(QByteArray());
            break;
        }
        result.pointers.push_back(null ? nullptr : result.values.back().constData());
        result.lengths.push_back(int(result.values.back().size()));
        // Blobs go as bytes (the server takes them as bytea), everything else as text whose
        // type the server infers from the statement.
        result.formats.push_back(stored.typeId() == QMetaType::QByteArray ? 1 : 0);
    }
    // Pointers into values are taken after it stopped growing.
    for (size_t i = 0; i < result.values.size(); ++i) {
        if (result.pointers[i])
            result.pointers[i] = result.values[i].constData();
    }
    return result;
}

PostgresConnection::Parameters PostgresConnection::parameters(const Statement &statement, const QVariantMap &params) const
{
    QVariantList values;
    for (const QString &written : statement.text.parameterNames) {
        if (written.isEmpty())
            throw SqlError(QStringLiteral("语句的参数是按位置的（?），不能按名称给出\n") + statement.sql.trimmed());
        values.append(namedParameter(params, written.mid(1), written, statement.sql));
    }
    return parameters(statement, values);
}

void PostgresConnection::noteFinished(const Statement &statement, bool failed)
{
    if (!failed && changesSchema(statement.text)) {
        m_tables.clear();
        for (auto &kept : m_statements)
            kept.clear();
        command("DEALLOCATE ALL");
    }
    // A rollback takes back the settings made in the transaction: the session's role among them.
    if (rollsBack(statement.text) || (failed && transactionStatus() != PQTRANS_IDLE))
        m_mode = Mode::Unknown;
}

PostgresResult PostgresConnection::run(const Statement &statement, const Parameters &params)
{
    if (!stepsTransaction(statement.text))
        actFor(statement.owner);
    PostgresResult result(statement.name.isEmpty()
                              ? PQexecParams(m_connection, statement.utf8.constData(), params.count(), nullptr,
                                             params.pointers.data(), params.lengths.data(), params.formats.data(), 0)
                              : PQexecPrepared(m_connection, statement.name.constData(), params.count(),
                                               params.pointers.data(), params.lengths.data(), params.formats.data(), 0));
    const bool failed = !succeeded(result.get());
    noteFinished(statement, failed);
    if (failed) {
        // A table changed under a prepared statement whose columns it fixed: prepare it again next time.
        if (QByteArray(PQresultErrorMessage(result.get())).contains("cached plan must not change result type"))
            forget(statement);
        throwFailure(result.get(), statement.owner, statement.name.isEmpty() ? statement.sql : QString());
    }
    return result;
}

RowSet PostgresConnection::readAll(const Statement &statement, const Parameters &params)
{
    const PostgresResult result = run(statement, params);
    const PostgresResultShape shape =
        statement.name.isEmpty() ? m_tables.describe(result.get(), statement.text.spellings) : statement.shape;
    PostgresRowReader reader(shape);
    RowSetBuilder builder;
    const int rows = PQntuples(result.get());
    for (int row = 0; row < rows; ++row)
        reader.readRow(result.get(), row, builder);
    return {reader.columns(), builder.takeRows()};
}

RowSet PostgresConnection::query(const QString &sql, const QVariantList &params)
{
    const auto prepared = statement(sql);
    return readAll(*prepared, parameters(*prepared, params));
}

RowSet PostgresConnection::query(const QString &sql, const QVariantMap &params)
{
    const auto prepared = statement(sql);
    return readAll(*prepared, parameters(*prepared, params));
}

QList<ColumnInfo> PostgresConnection::query(const QString &sql, const QVariantMap &params, RowReceiver &rows)
{
    const auto prepared = statement(sql);
    const Parameters values = parameters(*prepared, params);
    if (prepared->name.isEmpty()) {
        const RowSet all = readAll(*prepared, values);
        for (const Row &row : all.rows) {
            rows.beginRow(int(row.size()));
            for (const QVariant &value : row) {
                switch (value.typeId()) {
                case QMetaType::LongLong: rows.integer(value.toLongLong()); break;
                case QMetaType::Double: rows.real(value.toDouble()); break;
                case QMetaType::QString: rows.text(value.toString().toUtf8()); break;
                case QMetaType::QByteArray: rows.blob(value.toByteArray()); break;
                default: rows.null(); break;
                }
            }
        }
        return all.columns;
    }

    // Rows are handed over one by one as they arrive: a large result is never held whole.
    actFor(prepared->owner);
    if (!PQsendQueryPrepared(m_connection, prepared->name.constData(), values.count(), values.pointers.data(),
                             values.lengths.data(), values.formats.data(), 0)) {
        throw SqlError(QStringLiteral("与数据库服务器的连接已中断（%1）").arg(connectionText(m_connection)), true);
    }
    PQsetSingleRowMode(m_connection);
    PostgresRowReader reader(prepared->shape);
    PostgresResult failure;
    std::exception_ptr receiverFailure;
    while (PGresult *next = PQgetResult(m_connection)) {
        PostgresResult result(next);
        const ExecStatusType status = PQresultStatus(next);
        if (status == PGRES_SINGLE_TUPLE) {
            // After a failure of the receiver the rest is read and dropped: the connection is
            // free again only once the server has sent everything.
            if (receiverFailure)
                continue;
            try {
                reader.readRow(next, 0, rows);
            } catch (...) {
                receiverFailure = std::current_exception();
            }
        } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !failure) {
            failure = std::move(result);
        }
    }
    noteFinished(*prepared, bool(failure));
    if (failure)
        throwFailure(failure.get(), prepared->owner);
    if (receiverFailure)
        std::rethrow_exception(receiverFailure);
    return reader.columns();
}

qint64 PostgresConnection::execute(const QString &sql, const QVariantList &params)
{
    const auto prepared = statement(sql);
    return rowsChanged(run(*prepared, parameters(*prepared, params)).get());
}

qint64 PostgresConnection::execute(const QString &sql, const QVariantMap &params)
{
    const auto prepared = statement(sql);
    return rowsChanged(run(*prepared, parameters(*prepared, params)).get());
}

void PostgresConnection::executeScript(const QString &sql)
{
    for (const QString &piece : postgresScriptStatements(sql)) {
        try {
            Statement single;
            single.sql = piece;
            single.text = postgresStatementText(piece);
            single.utf8 = single.text.text.toUtf8();
            single.owner = m_owner;
            if (m_owner == StatementOwner::Client) {
                const QString refused = refusedClientStatement(single.text);
                if (!refused.isEmpty())
                    throw StatementRefused(refused + QLatin1Char('\n') + piece);
            }
            run(single, parameters(single, QVariantList()));
        } catch (const StatementRefused &) {
            throw;
        } catch (const StatementTimedOut &) {
            throw;
        } catch (const SqlError &e) {
            const QString message = e.message().endsWith(piece) ? e.message() : e.message() + QLatin1Char('\n') + piece;
            throw SqlError(message, e.fileFault());
        }
    }
}

std::unique_ptr<SqlCursor> PostgresConnection::openCursor(const QString &sql, const QVariantMap &params)
{
    const auto prepared = statement(sql);
    const Parameters values = parameters(*prepared, params);
    return std::make_unique<PostgresCursor>(*this, prepared, values);
}

void PostgresConnection::cursorOpened(bool ownTransaction)
{
    if (!ownTransaction)
        return;
    if (m_cursorsInOwnTransaction == 0)
        command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    ++m_cursorsInOwnTransaction;
}

void PostgresConnection::cursorClosed(bool ownTransaction, bool failed)
{
    if (!ownTransaction || --m_cursorsInOwnTransaction > 0)
        return;
    const bool rollBack = failed || transactionStatus() == PQTRANS_INERROR;
    ++m_transactions;
    if (rollBack)
        m_mode = Mode::Unknown;
    command(rollBack ? "ROLLBACK" : "COMMIT");
}

StatementOwner PostgresConnection::setStatementOwner(StatementOwner owner)
{
    return std::exchange(m_owner, owner);
}

void PostgresConnection::setStatementTimeout(int milliseconds)
{
    m_timeoutMs = qMax(0, milliseconds);
}

QList<ColumnInfo> PostgresConnection::tableColumns(const QString &table)
{
    const PostgresTable *found = m_tables.table(table);
    return found ? found->columns : QList<ColumnInfo>();
}

QStringList PostgresConnection::tableNames()
{
    const PostgresResult result(PQexec(m_connection,
        "SELECT c.relname, obj_description(c.oid, 'pg_class') FROM pg_class c"
        " WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p')"));
    if (!succeeded(result.get()))
        throwFailure(result.get(), StatementOwner::Server);
    QStringList names;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        const QString name = QString::fromUtf8(PQgetvalue(result.get(), row, 0));
        const QString declared = QString::fromUtf8(PQgetvalue(result.get(), row, 1)).simplified().section(QLatin1Char(' '), 0, 0);
        names.append(declared.compare(name, Qt::CaseInsensitive) == 0 ? declared : name);
    }
    names.sort();
    return names;
}

qint64 PostgresConnection::lastInsertId()
{
    // lastval() fails when no key has been drawn in this session; inside a transaction that
    // failure would end the transaction, so the question is asked under a savepoint there.
    const bool inBlock = transactionStatus() == PQTRANS_INTRANS;
    const QByteArray sql = inBlock ? QByteArrayLiteral("SAVEPOINT lm_lastval; SELECT lastval(); RELEASE lm_lastval")
                                   : QByteArrayLiteral("SELECT lastval()");
    if (!PQsendQuery(m_connection, sql.constData()))
        throw SqlError(QStringLiteral("与数据库服务器的连接已中断（%1）").arg(connectionText(m_connection)), true);
    qint64 id = 0;
    bool failed = false;
    while (PGresult *next = PQgetResult(m_connection)) {
        const PostgresResult result(next);
        if (PQresultStatus(next) == PGRES_TUPLES_OK && PQntuples(next) == 1)
            id = QByteArray(PQgetvalue(next, 0, 0)).toLongLong();
        failed = failed || !succeeded(next);
    }
    if (failed && inBlock)
        command("ROLLBACK TO lm_lastval; RELEASE lm_lastval");
    return failed ? 0 : id;
}

// The key of the advisory lock writers take (advisory locks belong to one database).
constexpr qint64 WriterLockKey = 0x4c4d5752;   // "LMWR"

void PostgresConnection::begin()
{
    if (m_cursorsInOwnTransaction > 0)
        throw SqlError(QStringLiteral("还有未读完的查询，不能开始事务"));
    if (m_readOnly) {
        command("BEGIN ISOLATION LEVEL READ COMMITTED");
        return;
    }
    // The writers of one database take turns, from their first statement to their end, on every
    // server using the cluster: what a transaction reads before it writes (a counter, a check
    // that nothing is audited) is still so when it commits. The wait is bounded by lock_timeout.
    // The lock goes with the BEGIN in one message.
    try {
        command("BEGIN ISOLATION LEVEL READ COMMITTED; SELECT pg_advisory_xact_lock(" + QByteArray::number(WriterLockKey)
                + ")");
    } catch (...) {
        rollback();
        throw;
    }
}

void PostgresConnection::commit()
{
    ++m_transactions;
    // PostgreSQL answers COMMIT of a failed transaction with a rollback: say so.
    if (transactionStatus() == PQTRANS_INERROR) {
        m_mode = Mode::Unknown;
        command("ROLLBACK");
        throw SqlError(QStringLiteral("事务中有语句出错，已全部撤销，没有保存"));
    }
    try {
        command("COMMIT");
    } catch (const SqlError &) {
        m_mode = Mode::Unknown;
        throw;
    }
}

void PostgresConnection::rollback()
{
    if (!inTransaction())
        return;
    ++m_transactions;
    m_mode = Mode::Unknown;
    command("ROLLBACK");
}

bool PostgresConnection::inTransaction()
{
    return transactionStatus() != PQTRANS_IDLE && m_cursorsInOwnTransaction == 0;
}

void PostgresConnection::backupTo(const QString &path)
{
    throw SqlError(QStringLiteral("PostgreSQL 数据库不能直接复制到文件 %1，请通过帐套备份").arg(path));
}

QString PostgresConnection::integrityCheck()
{
    const StatementsFor server(*this, StatementOwner::Server);
    QStringList problems;
    for (const QString &table : tableNames()) {
        const QByteArray sql = "SELECT count(*) FROM public." + quotedPostgresName(table.toLower()).toUtf8();
        const PostgresResult result(PQexec(m_connection, sql.constData()));
        if (!succeeded(result.get()))
            problems << table + QStringLiteral("：") + failureOf(result.get()).message;
    }
    return problems.isEmpty() ? QStringLiteral("ok") : problems.join(QLatin1Char('\n'));
}

std::unique_ptr<SqlConnection> openPostgres(const PostgresTarget &target, const OpenOptions &options)
{
    return std::make_unique<PostgresConnection>(target, options);
}

} // namespace lm
