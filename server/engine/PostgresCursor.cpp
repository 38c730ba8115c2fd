/*
 * Runs a prepared statement's text under DECLARE ... NO SCROLL CURSOR and hands its rows over in
 * packets, fetching one batch ahead of what read() has handed out. The constructor switches the
 * session to the statement's owner, counts the cursor with the connection and records the
 * transaction counter; close() compares that counter, so a cursor whose transaction has already
 * ended sends nothing. After a failed FETCH every read() throws.
 */
#include "server/engine/PostgresCursor.h"

#include <libpq-fe.h>

namespace lm {

namespace {

// Rows fetched at most per round trip: few round trips for a large report, a bounded batch.
constexpr int LargestBatch = 10000;

} // namespace

PostgresCursor::PostgresCursor(PostgresConnection &connection,
                               std::shared_ptr<const PostgresConnection::Statement> statement,
                               const PostgresConnection::Parameters &params)
    : m_connection(connection), m_statement(std::move(statement)), m_reader(m_statement->shape),
      m_name("lm_c" + QByteArray::number(++connection.m_names))
{
    // Read before cursorOpened(), which may begin the shared transaction, so this records whether
    // one was already open.
    m_ownTransaction = !connection.inTransaction();
    connection.actFor(m_statement->owner);
    connection.cursorOpened(m_ownTransaction);
    m_transaction = connection.m_transactions;
    m_open = true;
    const QByteArray declare = "DECLARE " + m_name + " NO SCROLL CURSOR FOR " + m_statement->utf8;
    PostgresResult result(PQexecParams(connection.m_connection, declare.constData(), params.count(), nullptr,
                                       params.pointers.data(), params.lengths.data(), params.formats.data(), 0));
    if (PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        // The destructor does not run when a constructor throws, so the share taken by
        // cursorOpened() is given back here.
        close(true);
        connection.throwFailure(result.get(), m_statement->owner, m_statement->sql);
    }
}

PostgresCursor::~PostgresCursor()
{
    try {
        close(false);
    } catch (...) {
    }
}

void PostgresCursor::close(bool failed)
{
    if (!m_open)
        return;
    m_open = false;
    m_batch.reset();
    // A cursor ends with the transaction it was declared in.
    if (m_transaction != m_connection.m_transactions)
        return;
    // A cursor in its own transaction hands the ending to cursorClosed(); inside a caller's
    // transaction it is closed by name, but only while that transaction has not failed.
    if (m_ownTransaction)
        m_connection.cursorClosed(true, failed);
    else if (m_connection.transactionStatus() == PQTRANS_INTRANS)
        m_connection.command("CLOSE " + m_name);
}

void PostgresCursor::fetch(int count)
{
    m_connection.actFor(m_statement->owner);
    const QByteArray sql = "FETCH FORWARD " + QByteArray::number(count) + " FROM " + m_name;
    m_batch.reset(PQexec(m_connection.m_connection, sql.constData()));
    m_next = 0;
    if (PQresultStatus(m_batch.get()) != PGRES_TUPLES_OK) {
        m_failed = true;
        const PostgresResult failure = std::move(m_batch);
        close(true);
        m_connection.throwFailure(failure.get(), m_statement->owner);
    }
    // A short batch means the server has no more rows: asked for 100 and given 40, m_done is set
    // and no further FETCH is sent.
    m_done = PQntuples(m_batch.get()) < count;
}

bool PostgresCursor::read(RowReceiver &rows, int maxRows, qint64 maxBytes)
{
    if (m_failed)
        throw SqlError(QStringLiteral("查询已因出错中止，请重新打开数据集"));
    if (!m_open)
        return false;
    // maxRows 50000 fetches 10000 at a time; maxRows 0 fetches one and still hands one row.
    const int batch = qBound(1, maxRows, LargestBatch);
    if (!m_started) {
        m_started = true;
        fetch(batch);
    }
    int handed = 0;
    qint64 bytes = 0;
    while (true) {
        if (m_next >= PQntuples(m_batch.get())) {
            if (m_done)
                break;
            fetch(batch);
            if (PQntuples(m_batch.get()) == 0)
                break;
        }
        bytes += m_reader.readRow(m_batch.get(), m_next++, rows);
        if (++handed >= maxRows || bytes >= maxBytes)
            break;
    }
    // Fetching now lets the result say whether rows remain, instead of answering true and then
    // finding none.
    if (m_next >= PQntuples(m_batch.get()) && !m_done)
        fetch(batch);
    const bool more = m_next < PQntuples(m_batch.get());
    if (!more)
        close(false);
    return more;
}

} // namespace lm
