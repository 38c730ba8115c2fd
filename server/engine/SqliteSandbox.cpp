#include "server/engine/SqliteSandbox.h"

#include "server/engine/SqlEngine.h"

#include <sqlite3.h>

#include <cctype>

namespace lm {

namespace {

QString refusedStatement(const QString &statement)
{
    return QStringLiteral("不允许执行的语句：%1").arg(statement);
}

bool sameName(const char *a, const char *b)
{
    return a && sqlite3_stricmp(a, b) == 0;
}

// Actions refused whatever their arguments, with the statement that asks for them.
struct RefusedAction
{
    int action;
    const char *statement;
};
constexpr RefusedAction kRefusedActions[] = {
    {SQLITE_ATTACH, "ATTACH"},
    {SQLITE_DETACH, "DETACH"},
    {SQLITE_ANALYZE, "ANALYZE"},
    {SQLITE_REINDEX, "REINDEX"},
    {SQLITE_ALTER_TABLE, "ALTER TABLE"},
    {SQLITE_CREATE_TABLE, "CREATE TABLE"},
    {SQLITE_CREATE_TEMP_TABLE, "CREATE TEMP TABLE"},
    {SQLITE_CREATE_VTABLE, "CREATE VIRTUAL TABLE"},
    {SQLITE_CREATE_INDEX, "CREATE INDEX"},
    {SQLITE_CREATE_TEMP_INDEX, "CREATE TEMP INDEX"},
    {SQLITE_CREATE_VIEW, "CREATE VIEW"},
    {SQLITE_CREATE_TEMP_VIEW, "CREATE TEMP VIEW"},
    {SQLITE_CREATE_TRIGGER, "CREATE TRIGGER"},
    {SQLITE_CREATE_TEMP_TRIGGER, "CREATE TEMP TRIGGER"},
    {SQLITE_DROP_TABLE, "DROP TABLE"},
    {SQLITE_DROP_TEMP_TABLE, "DROP TABLE"},
    {SQLITE_DROP_VTABLE, "DROP TABLE"},
    {SQLITE_DROP_INDEX, "DROP INDEX"},
    {SQLITE_DROP_TEMP_INDEX, "DROP INDEX"},
    {SQLITE_DROP_VIEW, "DROP VIEW"},
    {SQLITE_DROP_TEMP_VIEW, "DROP VIEW"},
    {SQLITE_DROP_TRIGGER, "DROP TRIGGER"},
    {SQLITE_DROP_TEMP_TRIGGER, "DROP TRIGGER"},
};

// What the transaction actions name in their first argument, as statements.
struct TransactionStatement
{
    int action;
    const char *operation;
    const char *statement;
};
constexpr TransactionStatement kTransactionStatements[] = {
    {SQLITE_TRANSACTION, "BEGIN", "BEGIN"},
    {SQLITE_TRANSACTION, "COMMIT", "COMMIT"},   // END too
    {SQLITE_TRANSACTION, "ROLLBACK", "ROLLBACK"},
    {SQLITE_SAVEPOINT, "BEGIN", "SAVEPOINT"},
    {SQLITE_SAVEPOINT, "RELEASE", "RELEASE"},
    {SQLITE_SAVEPOINT, "ROLLBACK", "ROLLBACK TO"},
};

// The pragmas a client may run: each only reads, and only names what it reads.
struct ReadablePragma
{
    const char *name;
    bool takesName;   // of a table, index or the like; otherwise an argument would set a value
};
constexpr ReadablePragma kReadablePragmas[] = {
    {"table_info", true},        {"table_xinfo", true},      {"index_list", true},
    {"index_info", true},        {"index_xinfo", true},      {"foreign_key_list", true},
    {"collation_list", false},   {"schema_version", false},  {"user_version", false},
    {"data_version", false},
};

// The engine's diagnostics: the text of the connection's other statements (the server's),
// page layouts and raw pages.
constexpr const char *kDiagnosticTables[] = {"sqlite_stmt", "dbstat", "sqlite_dbpage"};
// Functions that reach into the engine's memory or load code.
constexpr const char *kRefusedFunctions[] = {"load_extension", "fts3_tokenizer"};

bool isSchemaTable(const char *table)
{
    for (const char *name : {"sqlite_master", "sqlite_schema", "sqlite_temp_master", "sqlite_temp_schema"})
        if (sameName(table, name))
            return true;
    return false;
}

SandboxAnswer refuse(const QString &message)
{
    return {SandboxAnswer::Refuse, message};
}

SandboxAnswer judgePragma(const char *name, const char *argument)
{
    for (const ReadablePragma &pragma : kReadablePragmas) {
        if (sameName(name, pragma.name) && (pragma.takesName || !argument))
            return {};
    }
    QString statement = QStringLiteral("PRAGMA ") + QString::fromUtf8(name);
    if (argument)
        statement += QLatin1Char('=') + QString::fromUtf8(argument);
    return refuse(refusedStatement(statement));
}

} // namespace

SandboxAnswer judgeClientRequest(int action, const char *first, const char *second, const char *database)
{
    const auto otherDatabase = [database] { return database && sqlite3_stricmp(database, "main") != 0; };
    const auto refuseDatabase = [database] {
        return refuse(QStringLiteral("不允许访问的数据库：%1").arg(QString::fromUtf8(database)));
    };
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return {};
    case SQLITE_READ:
        if (otherDatabase())
            return refuseDatabase();
        for (const char *table : kDiagnosticTables) {
            if (sameName(first, table))
                return refuse(QStringLiteral("不允许读取的表：%1").arg(QString::fromUtf8(first)));
        }
        // Passwords never leave the server: checking one is the server's business.
        if (first && second && hiddenFromClients(QString::fromUtf8(first), QString::fromUtf8(second))) {
            return {SandboxAnswer::Hide,
                    QStringLiteral("不允许在写入数据的语句中读取字段：%1").arg(QString::fromUtf8(second))};
        }
        return {};
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // A schema change writes the schema table before it is asked about by name; let that
        // question name it. No other write to a schema table compiles (writable_schema is refused).
        if (otherDatabase() && !isSchemaTable(first))
            return refuseDatabase();
        return {};
    case SQLITE_FUNCTION:
        for (const char *function : kRefusedFunctions) {
            if (sameName(second, function))
                return refuse(QStringLiteral("不允许调用的函数：%1").arg(QString::fromUtf8(second)));
        }
        return {};
    case SQLITE_PRAGMA:
        if (otherDatabase())
            return refuseDatabase();
        return judgePragma(first, second);
    default:
        break;
    }
    for (const TransactionStatement &transaction : kTransactionStatements) {
        if (transaction.action == action && sameName(first, transaction.operation))
            return refuse(refusedStatement(QString::fromLatin1(transaction.statement)));
    }
    for (const RefusedAction &refused : kRefusedActions) {
        if (refused.action == action)
            return refuse(refusedStatement(QString::fromLatin1(refused.statement)));
    }
    // An action this list does not know yet: refused until it is known to be harmless.
    return refuse(refusedStatement(QStringLiteral("（操作 %1）").arg(action)));
}

QString refusedBeforeCompiling(QByteArrayView sql)
{
    // Skips what the engine skips before a statement: blanks, comments and empty statements.
    qsizetype i = 0;
    const qsizetype size = sql.size();
    while (i < size) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == ';') {
            ++i;
        } else if (sql.sliced(i).startsWith("--")) {
            const qsizetype end = sql.indexOf('\n', i);
            i = end < 0 ? size : end + 1;
        } else if (sql.sliced(i).startsWith("/*")) {
            const qsizetype end = sql.indexOf("*/", i + 2);
            i = end < 0 ? size : end + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < size && (std::isalnum(uchar(sql[end])) || sql[end] == '_' || uchar(sql[end]) >= 0x80))
        ++end;
    const QByteArrayView word = sql.sliced(i, end - i);
    // VACUUM attaches a database as it runs; ANALYZE first creates the table of its statistics.
    // The authorizer refuses those too, but under the name of what they do first.
    for (const char *statement : {"VACUUM", "ANALYZE"}) {
        if (word.compare(statement, Qt::CaseInsensitive) == 0)
            return refusedStatement(QString::fromLatin1(statement));
    }
    return {};
}

} // namespace lm
