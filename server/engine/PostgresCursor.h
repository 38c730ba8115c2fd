#pragma once

#include "server/engine/PostgresConnection.h"

namespace lm {

// A query read in packets through a server-side cursor (DECLARE ... NO SCROLL, FETCH FORWARD).
// Outside a transaction it reads in one of its own (REPEATABLE READ, READ ONLY), shared with
// the connection's other cursors and statements until the last cursor is done: committed
// then, or when it is destroyed. Rows are fetched a batch ahead, so that a packet knows
// whether more follow.
class PostgresCursor : public SqlCursor
{
public:
    PostgresCursor(PostgresConnection &connection, std::shared_ptr<const PostgresConnection::Statement> statement,
                   const PostgresConnection::Parameters &params);
    ~PostgresCursor() override;
    PostgresCursor(const PostgresCursor &) = delete;
    PostgresCursor &operator=(const PostgresCursor &) = delete;

    QList<ColumnInfo> columns() const override { return m_reader.columns(); }
    bool read(RowReceiver &rows, int maxRows, qint64 maxBytes) override;

private:
    // The next batch of up to count rows.
    void fetch(int count);
    void close(bool failed);

    PostgresConnection &m_connection;
    const std::shared_ptr<const PostgresConnection::Statement> m_statement;
    PostgresRowReader m_reader;
    QByteArray m_name;
    bool m_ownTransaction = false;
    quint64 m_transaction = 0;
    PostgresResult m_batch;
    int m_next = 0;          // the first row of the batch not handed over
    bool m_started = false;
    bool m_done = false;     // the last batch came short: no rows follow it
    bool m_open = false;
    bool m_failed = false;
};

} // namespace lm
