#pragma once

#include "server/engine/PinyinCollator.h"
#include "server/engine/SqlEngine.h"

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
    struct Close { void operator()(sqlite3 *db) const; };

    void setUp(const OpenOptions &options);
    sqlite3 *db() const { return m_db.get(); }

    QString m_path;
    // Declared before the handle: the connection must close before its collator goes.
    PinyinCollator m_collator;
    std::unique_ptr<sqlite3, Close> m_db;
};

} // namespace lm
