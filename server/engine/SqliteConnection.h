#pragma once

#include "server/engine/PinyinCollator.h"
#include "server/engine/SqlEngine.h"
#include "server/engine/SqliteStatement.h"
#include "server/engine/StatementCache.h"

#include <QDeadlineTimer>
#include <QHash>

#include <memory>

struct sqlite3;

namespace lm {

class SqliteConnection : public SqlConnection
{
public:
    SqliteConnection(const QString &path, const OpenOptions &options);
    ~SqliteConnection() override;

    RowSet query(const QString &sql, const QVariantList &params = {}) override;
    RowSet query(const QString &sql, const QVariantMap &params) override;
    QList<ColumnInfo> query(const QString &sql, const QVariantMap &params, RowReceiver &rows) override;
    qint64 execute(const QString &sql, const QVariantList &params = {}) override;
    qint64 execute(const QString &sql, const QVariantMap &params) override;
    void executeScript(const QString &sql) override;
    std::unique_ptr<SqlCursor> openCursor(const QString &sql, const QVariantMap &params) override;

    StatementOwner setStatementOwner(StatementOwner owner) override;
    void setStatementTimeout(int milliseconds) override;

    QList<ColumnInfo> tableColumns(const QString &table) override;
    QStringList tableNames() override;
    qint64 lastInsertId() override;
    // The schema's triggers normalise a written row after its statement: RETURNING would give
    // the values before them.
    bool returnsStoredRows() const override { return false; }

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() override;

    void backupTo(const QString &path) override;
    QString integrityCheck() override;
    FileState fileState() override;

    QString path() const override { return m_path; }

private:
    friend class SqliteStatement;
    struct Close { void operator()(sqlite3 *db) const; };

    // While a statement compiles or runs: whom the authorizer, the attach limit and the clock
    // act for. What was before comes back at its end.
    class ActingFor
    {
    public:
        // timed: the clock of a client's run starts (compiling is not timed).
        ActingFor(SqliteConnection &connection, StatementOwner owner, bool timed);
        ~ActingFor();
        ActingFor(const ActingFor &) = delete;
        ActingFor &operator=(const ActingFor &) = delete;

    private:
        SqliteConnection &m_connection;
        const StatementOwner m_previousOwner;
        const QDeadlineTimer m_previousDeadline;
        int m_previousAttachLimit = -1;   // -1: left as it was
    };

    void setUp(const OpenOptions &options);
    sqlite3 *db() const { return m_db.get(); }

    // The compiled form of sql for the current owner, kept from an earlier run or compiled now.
    std::unique_ptr<CompiledStatement> compile(const QString &sql);
    // Takes back a statement whose run has ended.
    void release(std::unique_ptr<CompiledStatement> statement, bool failed);
    // Refuses a client's statement (the first of sql) that the authorizer would not be asked
    // about in time.
    void refuseBeforeCompiling(QByteArrayView sql) const;
    // Refuses a client's statement that writes and reads a hidden column (see SandboxAnswer).
    void refuseAfterCompiling(const CompiledStatement &compiled) const;
    // The error of the call into the engine that has just failed: the time limit, a refusal,
    // or the engine's own message (with statement appended when given).
    [[noreturn]] void throwFailure(const QString &statement = {});
    qint64 schemaVersion();
    // The authorizer: notes what a statement does to the schema, and applies the client's
    // rules while a client's statement compiles or runs.
    static int authorize(void *connection, int action, const char *first, const char *second, const char *database,
                         const char *);
    // The progress handler: stops a run past its deadline.
    static int checkClock(void *connection);

    QString m_path;
    // Declared before the handle: the connection must close before its collator goes.
    PinyinCollator m_collator;
    std::unique_ptr<sqlite3, Close> m_db;
    // Declared after the handle: its statements are finalized before the connection closes.
    StatementCache m_statements;
    SchemaEffects m_compiledEffects;   // of the statement being compiled, noted by the authorizer
    StatementOwner m_owner = StatementOwner::Server;    // whom statements are compiled for
    StatementOwner m_acting = StatementOwner::Server;   // whom the compiling or running one is for
    int m_timeoutMs = 0;
    int m_serverAttachLimit = 0;
    QDeadlineTimer m_deadline{QDeadlineTimer::Forever};   // of the client's run under way
    // What went wrong in the last call into the engine, besides the engine's own message.
    bool m_timedOut = false;
    QString m_refusal;
    QString m_hiddenRead;   // the refusal for a writing statement, when the compiled one hides a column
    // tableColumns() by table name, valid for the schema version they were read at.
    QHash<QString, QList<ColumnInfo>> m_tableColumns;
    qint64 m_tableColumnsVersion = -1;
    // Statements that finished outside a transaction (ending one, if it was open), and how
    // many had when the version was last read inside a transaction: until that transaction
    // ends, no other connection's change can be seen.
    quint64 m_finishedOutsideTransaction = 0;
    quint64 m_versionReadInTransaction = ~quint64(0);
    qint64 m_largestFileSize = 0;   // of the database file, as fileState() has seen it
};

} // namespace lm
