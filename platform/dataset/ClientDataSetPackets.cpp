// Reading a result from the server: at open, and packet after packet on demand.
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/Errors.h"
#include "platform/remote/Protocol.h"

namespace lm {

namespace {

// The server's answer to a packet request on a fetch it has closed (idle too long, or one
// fetch too many open): docs/protocol.md, fetchMore.
bool cursorClosed(const DataError &error)
{
    return error.message().startsWith(QStringLiteral("查询游标已关闭"));
}

} // namespace

remote::FetchRequest ClientDataSet::fetchRequest(int packetSize) const
{
    remote::FetchRequest request;
    request.module = m_module;
    request.provider = m_provider;
    request.commandText = m_commandText;
    request.params = m_params;
    request.packetSize = packetSize;
    return request;
}

// Sorting and filtering need every row, as does a dataset without a packet size.
bool ClientDataSet::readsEverything() const
{
    return m_packetSize <= 0 || !m_indexFieldNames.isEmpty() || !m_indexName.isEmpty()
        || (m_filtered && m_events.onFilterRecord);
}

// The first packet of the query, or every row when the dataset reads everything at open.
remote::FetchPacket ClientDataSet::fetchFirst()
{
    if (!m_service)
        throw DataError(QStringLiteral("%1没有连接到服务器").arg(label()));
    if (m_provider.isEmpty())
        throw DataError(QStringLiteral("%1没有设置提供者").arg(label()));
    if (m_events.beforeGetRecords)
        m_events.beforeGetRecords(*this);
    remote::FetchPacket packet;
    if (readsEverything())
        packet.rows = remote::fetchAll(*m_service, fetchRequest(-1));
    else
        packet = m_service->fetch(fetchRequest(m_packetSize));
    if (m_events.afterGetRecords)
        m_events.afterGetRecords(*this);
    return packet;
}

// The next packet of the open fetch. When the server has closed it, the query runs again
// and the rows read before are skipped: pending changes and the cursor stay as they are. The
// rows skipped must end with the last row read: when rows were added or removed before it
// meanwhile, the rest would repeat or leave out a row, and the user is told to refresh.
remote::FetchPacket ClientDataSet::nextPacket(int packetSize)
{
    try {
        return m_service->fetchMore(m_cursor, packetSize);
    } catch (const ConnectionError &) {
        throw;
    } catch (const DataError &e) {
        if (!cursorClosed(e))
            throw;
    }
    return fetchAgainAfter(m_rowsRead, packetSize);
}

remote::FetchPacket ClientDataSet::fetchAgainAfter(qsizetype rowsRead, int packetSize)
{
    const int size = packetSize < 0 ? -1 : int(qMin<qint64>(qint64(rowsRead) + packetSize, remote::MaxPacketRows));
    remote::FetchPacket packet = m_service->fetch(fetchRequest(size));
    qsizetype skipped = 0;
    Row lastSkipped;
    for (;;) {
        const qsizetype drop = qMin(rowsRead - skipped, packet.rows.rows.size());
        if (drop > 0)
            lastSkipped = packet.rows.rows.at(drop - 1);
        packet.rows.rows.remove(0, drop);
        skipped += drop;
        if (skipped == rowsRead || packet.cursor == 0)
            break;
        packet = m_service->fetchMore(packet.cursor, size);
    }
    if (rowsRead > 0 && (skipped < rowsRead || lastSkipped != m_lastRowRead)) {
        if (packet.cursor != 0)
            m_service->closeCursor(packet.cursor);
        throw DataError(QStringLiteral("%1的数据在服务器上已经改变，请刷新后再往下看").arg(label()));
    }
    return packet;
}

// Adds the rows of a packet after the rows read so far; returns how many came.
int ClientDataSet::appendPacket(remote::FetchPacket &&packet)
{
    m_cursor = packet.cursor;
    const int count = int(packet.rows.rows.size());
    if (count == 0)
        return 0;
    m_rowsRead += count;
    m_lastRowRead = packet.rows.rows.constLast();
    const size_t firstRecord = m_records.size();
    const int firstRow = int(m_view.size());
    loadRows(std::move(packet.rows.rows), int(packet.rows.columns.size()));
    for (size_t record = firstRecord; record < m_records.size(); ++record)
        m_view.push_back(int(record));
    // A row being inserted at the end stays where it shows, before the new rows.
    const int shift = (m_state == DataSetState::Insert && m_insertPos <= firstRow) ? 1 : 0;
    notifyRowsAppended(firstRow + shift, int(m_view.size()) - 1 + shift);
    return count;
}

int ClientDataSet::fetchMoreRows()
{
    checkActive();
    if (m_cursor == 0)
        return 0;
    return appendPacket(nextPacket(m_packetSize > 0 ? m_packetSize : -1));
}

void ClientDataSet::fetchAll()
{
    checkActive();
    while (m_cursor != 0)
        appendPacket(nextPacket(-1));
}

// Reads packets until at least `rows` rows are in view or the result is complete.
void ClientDataSet::fetchUntil(qint64 rows)
{
    while (m_cursor != 0 && qint64(m_view.size()) < rows)
        fetchMoreRows();
}

// Gives up the rest of an unfinished fetch. The server closes forgotten fetches itself
// (after an idle time, or when a session opens too many), so a failure here, such as a
// broken connection, loses nothing and does not stop the dataset from closing.
void ClientDataSet::releaseCursor()
{
    const qint64 cursor = std::exchange(m_cursor, 0);
    if (cursor == 0 || !m_service)
        return;
    try {
        m_service->closeCursor(cursor);
    } catch (const DataError &) {
    }
}

} // namespace lm
