#pragma once

#include "server/engine/PinyinCollator.h"
#include "server/engine/SqlEngine.h"
#include "server/engine/SqliteStatement.h"
#include "server/engine/StatementCache.h"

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

    QList<ColumnInfo> tableColumns(const QString &table) override;
    QStringList tableNames() override;
    qint64 lastInsertId() override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() override;

    void backupTo(const QString &path) override;
    QString integrityCheck() override;

    QString path() const override { return m_path; }

private:
    friend class SqliteStatement;
    struct Close { void operator()(sqlite3 *db) const; };

    void setUp(const OpenOptions &options);
    sqlite3 *db() const { return m_db.get(); }

    // The compiled form of sql, kept from an earlier run or compiled now.
    std::unique_ptr<CompiledStatement> compile(const QString &sql);
    // Takes back a statement whose run has ended.
    void release(std::unique_ptr<CompiledStatement> statement, bool failed);
    qint64 schemaVersion();
    static int noteSchemaChanges(void *connection, int action, const char *first, const char *, const char *,
                                 const char *);

    QString m_path;
    // Declared before the handle: the connection must close before its collator goes.
    PinyinCollator m_collator;
    std::unique_ptr<sqlite3, Close> m_db;
    // Declared after the handle: its statements are finalized before the connection closes.
    StatementCache m_statements;
    SchemaEffects m_compiledEffects;   // of the statement being compiled, noted by the authorizer
    // tableColumns() by table name, valid for the schema version they were read at.
    QHash<QString, QList<ColumnInfo>> m_tableColumns;
    qint64 m_tableColumnsVersion = -1;
    // Statements that finished outside a transaction (ending one, if it was open), and how
    // many had when the version was last read inside a transaction: until that transaction
    // ends, no other connection's change can be seen.
    quint64 m_finishedOutsideTransaction = 0;
    quint64 m_versionReadInTransaction = ~quint64(0);
};

} // namespace lm
