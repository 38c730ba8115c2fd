#include "server/engine/SqliteConnection.h"

#include "server/engine/ColumnTypes.h"
#include "server/engine/SqliteErrorText.h"
#include "server/engine/SqliteSandbox.h"
#include "server/engine/SqliteStatement.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace lm {

namespace {

// Database files hold a firm's books: only the server's user may read them. SQLite gives
// its -wal and -shm files the mode of the database file.
void createPrivateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw SqlError(QStringLiteral("无法创建文件 %1（%2）").arg(path, file.errorString()));
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// A connection that opened the database while its file could not be written made the -wal and
// -shm files it created read-only as well, and they stay so after it: every later connection
// would then fail to write. Once the database can be written again, so can they.
void restoreJournalPermissions(const QString &path)
{
    const QFileDevice::Permissions database = QFile::permissions(path);
    if (!(database & QFileDevice::WriteOwner))
        return;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal) && !(QFile::permissions(journal) & QFileDevice::WriteOwner))
            QFile::setPermissions(journal, database);
    }
}

int comparePinyin(void *collator, int aSize, const void *a, int bSize, const void *b)
{
    return static_cast<const PinyinCollator *>(collator)->compare(
        QByteArrayView(static_cast<const char *>(a), aSize), QByteArrayView(static_cast<const char *>(b), bSize));
}

sqlite3 *openHandle(const QString &path, int flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = sqliteErrorText(db ? sqlite3_extended_errcode(db) : rc,
                                                QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        throw SqlError(QStringLiteral("无法打开数据库 %1：%2").arg(path, message));
    }
    return db;
}

// The statement of a script that did not compile: up to the first ';' after the error.
QString failedScriptStatement(sqlite3 *db, const char *start, const char *end)
{
    const int offset = sqlite3_error_offset(db);
    const QByteArrayView rest(start, end - start);
    const qsizetype stop = rest.indexOf(';', qMax(offset, 0));
    return QString::fromUtf8(rest.first(stop < 0 ? rest.size() : stop));
}

// Statements kept compiled per connection; a session's repeated statements fit with room to spare.
constexpr int KeptStatements = 32;
// Tables whose columns are remembered; a schema has far fewer, a runaway caller starts again.
constexpr int KeptTables = 256;
// Engine operations between two looks at the clock of a timed run: a small fraction of a
// millisecond.
constexpr int ClockCheckOps = 1000;

// What a statement does to the schema, as one request of the authorizer shows it.
void noteSchemaEffects(SchemaEffects &effects, int action, const char *first)
{
    switch (action) {
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ALTER_TABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        effects.changesSchema = true;
        break;
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        if (first && qstrcmp(first, "ROLLBACK") == 0)
            effects.rollsBack = true;
        break;
    default:
        break;
    }
}

QString timeLimitText(int milliseconds)
{
    return milliseconds % 1000 == 0 ? QStringLiteral("%1 秒").arg(milliseconds / 1000)
                                    : QStringLiteral("%1 毫秒").arg(milliseconds);
}

// A query read in packets: the statement stays out of the connection's cache until the cursor goes.
class SqliteCursor : public SqlCursor
{
public:
    SqliteCursor(SqliteConnection &connection, std::unique_ptr<CompiledStatement> compiled, const QVariantMap &params)
        : m_statement(connection, std::move(compiled))
    {
        m_statement.bind(params);
        m_statement.describe();
    }

    QList<ColumnInfo> columns() const override { return m_statement.columns(); }
    bool read(RowReceiver &rows, int maxRows, qint64 maxBytes) override
    {
        return m_statement.readRows(rows, maxRows, maxBytes);
    }

private:
    SqliteStatement m_statement;
};

} // namespace

void SqliteConnection::Close::operator()(sqlite3 *db) const
{
    sqlite3_close_v2(db);
}

SqliteConnection::SqliteConnection(const QString &path, const OpenOptions &options)
    : m_path(path), m_statements(KeptStatements)
{
    const bool created = !QFileInfo::exists(path);
    if (created) {
        if (!options.create || options.readOnly)
            throw SqlError(QStringLiteral("数据库文件不存在：%1").arg(path));
        createPrivateFile(path);
    }
    if (!options.readOnly)
        restoreJournalPermissions(path);
    try {
        const int mode = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        m_db.reset(openHandle(path, mode | SQLITE_OPEN_NOMUTEX));
        setUp(options);
    } catch (const SqlError &) {
        m_db.reset();
        if (created)
            removeDatabaseFiles(path);
        throw;
    }
}

SqliteConnection::~SqliteConnection() = default;

void SqliteConnection::setUp(const OpenOptions &options)
{
    sqlite3_busy_timeout(db(), options.busyTimeoutMs);
    sqlite3_set_authorizer(db(), authorize, this);
    sqlite3_progress_handler(db(), ClockCheckOps, checkClock, this);
    m_serverAttachLimit = sqlite3_limit(db(), SQLITE_LIMIT_ATTACHED, -1);
    if (sqlite3_create_collation_v2(db(), "PINYIN", SQLITE_UTF8, &m_collator, comparePinyin, nullptr) != SQLITE_OK)
        throw sqliteError(db());

    const auto failed = [this](const QString &reason) {
        return SqlError(QStringLiteral("无法打开数据库 %1：%2").arg(m_path, reason));
    };
    // The first value of a setting statement; its failure, worded by sqliteErrorText(), when it fails.
    const auto firstValue = [&](const char *sql) {
        QString value;
        const auto keepFirst = [](void *target, int columns, char **values, char **) {
            auto *text = static_cast<QString *>(target);
            if (columns > 0 && values[0] && text->isNull())
                *text = QString::fromUtf8(values[0]);
            return 0;
        };
        if (sqlite3_exec(db(), sql, keepFirst, &value, nullptr) != SQLITE_OK)
            throw failed(sqliteErrorText(sqlite3_extended_errcode(db()), QString::fromUtf8(sqlite3_errmsg(db()))));
        return value;
    };

    // Reading the schema makes a non-database or damaged file fail here, not at the first
    // statement of some later request.
    firstValue("SELECT count(*) FROM sqlite_master");
    if (!options.readOnly && firstValue("PRAGMA journal_mode=WAL").compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        throw failed(QStringLiteral("这个文件不能使用 WAL 日志"));
    firstValue("PRAGMA synchronous=FULL");
    m_largestFileSize = QFileInfo(m_path).size();
}

int SqliteConnection::authorize(void *connection, int action, const char *first, const char *second,
                                const char *database, const char *)
{
    auto *self = static_cast<SqliteConnection *>(connection);
    noteSchemaEffects(self->m_compiledEffects, action, first);
    if (self->m_acting != StatementOwner::Client)
        return SQLITE_OK;
    SandboxAnswer answer = judgeClientRequest(action, first, second, database);
    switch (answer.kind) {
    case SandboxAnswer::Allow:
        return SQLITE_OK;
    case SandboxAnswer::Hide:
        if (self->m_hiddenRead.isEmpty())
            self->m_hiddenRead = std::move(answer.refused);
        return SQLITE_IGNORE;
    case SandboxAnswer::Refuse:
        break;
    }
    if (self->m_refusal.isEmpty())
        self->m_refusal = std::move(answer.refused);
    return SQLITE_DENY;
}

int SqliteConnection::checkClock(void *connection)
{
    auto *self = static_cast<SqliteConnection *>(connection);
    if (!self->m_deadline.hasExpired())
        return 0;
    self->m_timedOut = true;
    return 1;
}

SqliteConnection::ActingFor::ActingFor(SqliteConnection &connection, StatementOwner owner, bool timed)
    : m_connection(connection), m_previousOwner(connection.m_acting), m_previousDeadline(connection.m_deadline)
{
    const bool client = owner == StatementOwner::Client;
    connection.m_acting = owner;
    connection.m_deadline = client && timed && connection.m_timeoutMs > 0 ? QDeadlineTimer(connection.m_timeoutMs)
                                                                           : QDeadlineTimer(QDeadlineTimer::Forever);
    connection.m_timedOut = false;
    connection.m_refusal.clear();
    connection.m_hiddenRead.clear();
    // Also stops what the authorizer is not asked about, such as the database VACUUM attaches.
    if (client != (m_previousOwner == StatementOwner::Client))
        m_previousAttachLimit = sqlite3_limit(connection.db(), SQLITE_LIMIT_ATTACHED,
                                              client ? 0 : connection.m_serverAttachLimit);
}

SqliteConnection::ActingFor::~ActingFor()
{
    m_connection.m_acting = m_previousOwner;
    m_connection.m_deadline = m_previousDeadline;
    if (m_previousAttachLimit >= 0)
        sqlite3_limit(m_connection.db(), SQLITE_LIMIT_ATTACHED, m_previousAttachLimit);
}

void SqliteConnection::throwFailure(const QString &statement)
{
    if (m_timedOut)
        throw StatementTimedOut(QStringLiteral("语句执行超时（超过 %1）").arg(timeLimitText(m_timeoutMs)));
    if (!m_refusal.isEmpty())
        throw StatementRefused(statement.isEmpty() ? m_refusal : m_refusal + QLatin1Char('\n') + statement.trimmed());
    throw sqliteError(db(), statement);
}

void SqliteConnection::refuseAfterCompiling(const CompiledStatement &compiled) const
{
    if (compiled.owner == StatementOwner::Client && !m_hiddenRead.isEmpty() && !sqlite3_stmt_readonly(compiled.handle))
        throw StatementRefused(m_hiddenRead + QLatin1Char('\n') + compiled.sql.trimmed());
}

void SqliteConnection::refuseBeforeCompiling(QByteArrayView sql) const
{
    if (m_owner != StatementOwner::Client)
        return;
    const QString refused = lm::refusedBeforeCompiling(sql);
    if (!refused.isEmpty()) {
        const qsizetype end = sql.indexOf(';');
        throw StatementRefused(refused + QLatin1Char('\n') + QString::fromUtf8(end < 0 ? sql : sql.first(end)).trimmed());
    }
}

StatementOwner SqliteConnection::setStatementOwner(StatementOwner owner)
{
    return std::exchange(m_owner, owner);
}

void SqliteConnection::setStatementTimeout(int milliseconds)
{
    m_timeoutMs = qMax(0, milliseconds);
}

std::unique_ptr<CompiledStatement> SqliteConnection::compile(const QString &sql)
{
    if (std::unique_ptr<CompiledStatement> kept = m_statements.take(sql, m_owner))
        return kept;

    const QByteArray text = sql.toUtf8();
    refuseBeforeCompiling(text);
    const ActingFor acting(*this, m_owner, false);
    sqlite3_stmt *handle = nullptr;
    const char *tail = nullptr;
    m_compiledEffects = {};
    // The length includes the terminating NUL, which spares SQLite a copy.
    if (sqlite3_prepare_v3(db(), text.constData(), int(text.size() + 1), SQLITE_PREPARE_PERSISTENT, &handle, &tail)
        != SQLITE_OK)
        throwFailure(sql);
    if (!handle)
        throw SqlError(QStringLiteral("SQL 语句是空的"));
    auto compiled = std::make_unique<CompiledStatement>(handle, sql, m_owner, m_compiledEffects, true);
    refuseAfterCompiling(*compiled);

    // Whatever follows must compile to nothing: blanks, comments and ';' only.
    const int rest = int(text.constData() + text.size() + 1 - tail);
    sqlite3_stmt *next = nullptr;
    const int rc = sqlite3_prepare_v2(db(), tail, rest, &next, nullptr);
    if (rc != SQLITE_OK || next) {
        sqlite3_finalize(next);
        throw SqlError(QStringLiteral("一次只能执行一条 SQL 语句\n") + sql.trimmed());
    }
    return compiled;
}

void SqliteConnection::release(std::unique_ptr<CompiledStatement> statement, bool failed)
{
    sqlite3_reset(statement->handle);
    sqlite3_clear_bindings(statement->handle);
    if (!inTransaction())
        ++m_finishedOutsideTransaction;
    // The engine recompiles kept statements after a schema change by itself; forgetting them
    // also covers what it does not notice (a database attached under a name in use).
    if (statement->effects.changesSchema)
        m_statements.clear();
    // A failure can end the transaction inside the engine (a full disk, for one), undoing a
    // schema change of this connection just as a rollback does.
    if (statement->effects.changesSchema || statement->effects.rollsBack || failed)
        m_tableColumns.clear();
    if (statement->reusable)
        m_statements.keep(std::move(statement));
}

RowSet SqliteConnection::query(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(*this, compile(sql));
    statement.bind(params);
    return statement.readAll();
}

RowSet SqliteConnection::query(const QString &sql, const QVariantMap &params)
{
    SqliteStatement statement(*this, compile(sql));
    statement.bind(params);
    return statement.readAll();
}

QList<ColumnInfo> SqliteConnection::query(const QString &sql, const QVariantMap &params, RowReceiver &rows)
{
    SqliteStatement statement(*this, compile(sql));
    statement.bind(params);
    return statement.read(rows);
}

qint64 SqliteConnection::execute(const QString &sql, const QVariantList &params)
{
    SqliteStatement statement(*this, compile(sql));
    statement.bind(params);
    return statement.run();
}

qint64 SqliteConnection::execute(const QString &sql, const QVariantMap &params)
{
    SqliteStatement statement(*this, compile(sql));
    statement.bind(params);
    return statement.run();
}

void SqliteConnection::executeScript(const QString &sql)
{
    const QByteArray text = sql.toUtf8();
    const char *position = text.constData();
    const char *end = position + text.size();
    while (position < end) {
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        m_compiledEffects = {};
        refuseBeforeCompiling(QByteArrayView(position, end));
        {
            const ActingFor acting(*this, m_owner, false);
            // Each statement compiles only after the one before has run, so that it sees its tables.
            if (sqlite3_prepare_v2(db(), position, int(end - position), &raw, &tail) != SQLITE_OK)
                throwFailure(failedScriptStatement(db(), position, end));
        }
        if (!raw)
            break; // only blanks or comments remain
        const QString piece = QString::fromUtf8(position, tail - position);
        auto compiled = std::make_unique<CompiledStatement>(raw, piece, m_owner, m_compiledEffects, false);
        refuseAfterCompiling(*compiled);
        SqliteStatement statement(*this, std::move(compiled));
        try {
            statement.run();
        } catch (const StatementRefused &) {
            throw;
        } catch (const StatementTimedOut &) {
            throw;
        } catch (const SqlError &e) {
            throw SqlError(e.message() + QLatin1Char('\n') + piece.trimmed(), e.fileFault());
        }
        position = tail;
    }
}

std::unique_ptr<SqlCursor> SqliteConnection::openCursor(const QString &sql, const QVariantMap &params)
{
    return std::make_unique<SqliteCursor>(*this, compile(sql), params);
}

qint64 SqliteConnection::schemaVersion()
{
    return query(QStringLiteral("PRAGMA schema_version")).rows.value(0).value(0).toLongLong();
}

QList<ColumnInfo> SqliteConnection::tableColumns(const QString &table)
{
    const StatementsFor server(*this, StatementOwner::Server);
    // Any connection's schema change moves the version on. Read once in a transaction, it
    // holds until the transaction ends (this connection's own changes forget the columns).
    if (!inTransaction() || m_versionReadInTransaction != m_finishedOutsideTransaction) {
        const qint64 version = schemaVersion();
        if (version != m_tableColumnsVersion) {
            m_tableColumns.clear();
            m_tableColumnsVersion = version;
        }
        if (inTransaction())
            m_versionReadInTransaction = m_finishedOutsideTransaction;
    }
    const auto known = m_tableColumns.constFind(table);
    if (known != m_tableColumns.constEnd())
        return known.value();

    const RowSet info = query(QStringLiteral(R"(SELECT name, type, "notnull" FROM pragma_table_info(?) ORDER BY cid)"),
                              QVariantList{table});
    const QByteArray tableName = table.toUtf8();
    QList<ColumnInfo> columns;
    for (const Row &row : info.rows) {
        const QByteArray name = row[0].toString().toUtf8();
        int autoIncrement = 0;
        // Fails for a view, whose columns cannot be auto-increment anyway.
        sqlite3_table_column_metadata(db(), nullptr, tableName.constData(), name.constData(), nullptr,
                                      nullptr, nullptr, nullptr, &autoIncrement);
        columns.append(describeDeclaredColumn(row[0].toString(), row[1].toString(), row[2].toLongLong() != 0,
                                              autoIncrement != 0));
    }
    if (m_tableColumns.size() >= KeptTables)
        m_tableColumns.clear();
    m_tableColumns.insert(table, columns);
    return columns;
}

QStringList SqliteConnection::tableNames()
{
    const StatementsFor server(*this, StatementOwner::Server);
    const RowSet names = query(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    QStringList result;
    for (const Row &row : names.rows)
        result.append(row[0].toString());
    return result;
}

qint64 SqliteConnection::lastInsertId()
{
    return sqlite3_last_insert_rowid(db());
}

void SqliteConnection::begin()
{
    const StatementsFor server(*this, StatementOwner::Server);
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteConnection::commit()
{
    const StatementsFor server(*this, StatementOwner::Server);
    execute(QStringLiteral("COMMIT"));
}

void SqliteConnection::rollback()
{
    // Some failures (a full disk, for one) end the transaction inside the engine already.
    if (!inTransaction())
        return;
    const StatementsFor server(*this, StatementOwner::Server);
    execute(QStringLiteral("ROLLBACK"));
}

bool SqliteConnection::inTransaction()
{
    return sqlite3_get_autocommit(db()) == 0;
}

void SqliteConnection::backupTo(const QString &path)
{
    // From inside a transaction the copy would include writes that may still be rolled back.
    if (inTransaction())
        throw SqlError(QStringLiteral("事务进行中，不能备份"));
    if (QFileInfo::exists(path))
        throw SqlError(QStringLiteral("备份文件已存在：%1").arg(path));
    createPrivateFile(path);
    try {
        std::unique_ptr<sqlite3, Close> target(openHandle(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX));
        sqlite3_backup *backup = sqlite3_backup_init(target.get(), "main", db(), "main");
        if (!backup)
            throw sqliteError(target.get());
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw SqlError(QStringLiteral("备份到 %1 失败：%2")
                               .arg(path, sqliteErrorText(rc, QString::fromUtf8(sqlite3_errstr(rc)))),
                           isFileFault(rc));
    } catch (const SqlError &) {
        removeDatabaseFiles(path);
        throw;
    }
}

QString SqliteConnection::integrityCheck()
{
    const StatementsFor server(*this, StatementOwner::Server);
    const RowSet result = query(QStringLiteral("PRAGMA integrity_check"));
    QStringList problems;
    for (const Row &row : result.rows)
        problems.append(row.value(0).toString());
    return problems.join(QLatin1Char('\n'));
}

SqlConnection::FileState SqliteConnection::fileState()
{
    // The engine compares the file it holds open with what the path names now.
    int moved = 0;
    if (sqlite3_file_control(db(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return FileState::Moved;
    const qint64 size = QFileInfo(m_path).size();
    if (size < m_largestFileSize)
        return FileState::Shrunk;
    m_largestFileSize = size;
    return FileState::Sound;
}

std::unique_ptr<SqlConnection> openSqlite(const QString &path, const OpenOptions &options)
{
    return std::make_unique<SqliteConnection>(path, options);
}

} // namespace lm
