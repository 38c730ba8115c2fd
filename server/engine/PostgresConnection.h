#pragma once

#include "server/engine/PostgresColumns.h"
#include "server/engine/PostgresEngine.h"
#include "server/engine/PostgresStatementText.h"

#include <QHash>

#include <memory>
#include <vector>

namespace lm {

// A connection to a PostgreSQL database through libpq (see openPostgres()). Statements that
// read or write rows are prepared once per owner and kept; their results are described once,
// from the column comments of the tables they come from. A client's statements are inspected,
// then run as the client role with the client's search path and time limit, switched to only
// when the owner changes. PostgreSQL ends a transaction's work at its first failure: commit()
// of such a transaction rolls it back and says so; callers that go on after a failure inside a
// transaction use savepoints.
class PostgresConnection : public SqlConnection
{
public:
    PostgresConnection(const PostgresTarget &target, const OpenOptions &options);
    ~PostgresConnection() override;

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
    // A table's normalising trigger runs before its row is written.
    bool returnsStoredRows() const override { return true; }

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() override;

    // A PostgreSQL database is backed up by the server's account-set store (a portable
    // SQLite file filled through SqlConnection); this connection cannot copy itself to a file.
    void backupTo(const QString &path) override;
    QString integrityCheck() override;
    FileState fileState() override { return FileState::Sound; }

    QString path() const override { return QStringLiteral("postgresql:") + m_target.database; }

private:
    friend class PostgresCursor;

    // A statement as it is run: inspected, rewritten and, when it reads or writes rows,
    // prepared on the server and described once.
    struct Statement
    {
        QString sql;                      // as the caller wrote it
        PostgresStatementText text;
        QByteArray utf8;                  // text.text
        QByteArray name;                  // of the prepared statement; empty: run as it is
        StatementOwner owner = StatementOwner::Server;
        PostgresResultShape shape;        // of a prepared one
        quint64 lastUse = 0;
    };

    // Parameter values as libpq takes them.
    struct Parameters
    {
        std::vector<QByteArray> values;
        std::vector<const char *> pointers;
        std::vector<int> lengths;
        std::vector<int> formats;
        int count() const { return int(pointers.size()); }
    };

    // Who the session runs statements for now: a SET made inside a transaction goes with its
    // rollback, so after one the session's state is unknown until set again.
    enum class Mode { Server, Client, Unknown };

    // The statement for sql and the current owner, kept from an earlier run or made now.
    std::shared_ptr<const Statement> statement(const QString &sql);
    Parameters parameters(const Statement &statement, const QVariantList &params) const;
    Parameters parameters(const Statement &statement, const QVariantMap &params) const;
    // Runs a statement to the end; throws its failure.
    PostgresResult run(const Statement &statement, const Parameters &params);
    RowSet readAll(const Statement &statement, const Parameters &params);
    // Makes the session run statements for owner: the client's role, names and time limit.
    void actFor(StatementOwner owner);
    // Runs commands of the connection's own (no parameters, no rows wanted).
    void command(const QByteArray &sql);
    // After a statement ran or failed: what it did to the schema and the session.
    void noteFinished(const Statement &statement, bool failed);
    // The failure of result as a user reads it; statement, when given, follows on its own line.
    [[noreturn]] void throwFailure(const PGresult *result, StatementOwner owner, const QString &statement = {});
    void forget(const Statement &statement);
    int transactionStatus() const;

    // Cursors that began the transaction they read in share it; it ends with the last of them.
    void cursorOpened(bool ownTransaction);
    void cursorClosed(bool ownTransaction, bool failed);

    PostgresTarget m_target;
    PGconn *m_connection = nullptr;
    PostgresColumns m_tables;
    QHash<QString, std::shared_ptr<Statement>> m_statements[2];   // per owner
    quint64 m_clock = 0;
    quint64 m_names = 0;
    StatementOwner m_owner = StatementOwner::Server;
    Mode m_mode = Mode::Server;
    int m_modeTimeoutMs = 0;
    int m_timeoutMs = 0;
    int m_cursorsInOwnTransaction = 0;
    bool m_readOnly = false;
    quint64 m_transactions = 0;   // moves on when a transaction ends
};

} // namespace lm
