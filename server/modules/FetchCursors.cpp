/*
 * Keeps a session's open fetches in a map keyed by handles counted up from 1, and they are never
 * reused. keep() and use() stamp an entry through touch() with the clock time, for closeIdle(),
 * and with a per-instance counter, for eviction. close() takes the connection out before erasing
 * the entry.
 */
#include "server/modules/FetchCursors.h"

#include "platform/core/Clock.h"
#include "platform/remote/Protocol.h"

#include <algorithm>

namespace lm::server {

using namespace lm::remote;

qint64 FetchCursors::keep(Fetch fetch)
{
    // With the map already at the cap, the entry with the smallest useOrder is erased first, so
    // the new one leaves the size at MaxCursorsPerSession.
    if (int(m_open.size()) >= MaxCursorsPerSession) {
        const auto oldest = std::min_element(m_open.begin(), m_open.end(), [](const auto &a, const auto &b) {
            return a.second.useOrder < b.second.useOrder;
        });
        m_open.erase(oldest);
    }
    const qint64 handle = m_nextHandle++;
    Entry &entry = m_open[handle];
    entry.fetch = std::move(fetch);
    touch(entry);
    return handle;
}

FetchCursors::Fetch &FetchCursors::use(qint64 handle)
{
    const auto it = m_open.find(handle);
    if (it == m_open.end())
        throw DataError(QStringLiteral("查询游标已关闭，请重新打开数据集"));
    touch(it->second);
    return it->second.fetch;
}

std::unique_ptr<SqlConnection> FetchCursors::close(qint64 handle)
{
    const auto it = m_open.find(handle);
    if (it == m_open.end())
        return nullptr;
    std::unique_ptr<SqlConnection> reader = std::move(it->second.fetch.reader);
    m_open.erase(it);   // the cursor goes before its connection is handed on
    return reader;
}

void FetchCursors::closeIdle()
{
    const qint64 now = Clock::now().toMSecsSinceEpoch();
    // The comparison is >=, so an entry idle for exactly CursorIdleSeconds * 1000 ms is closed
    // too.
    std::erase_if(m_open, [now](const auto &open) { return now - open.second.lastUsedMs >= CursorIdleSeconds * 1000LL; });
}

void FetchCursors::clear()
{
    m_open.clear();
}

void FetchCursors::touch(Entry &entry)
{
    entry.lastUsedMs = Clock::now().toMSecsSinceEpoch();
    // A counter rather than the time orders uses: two touches in the same millisecond still get
    // distinct, increasing useOrder values.
    entry.useOrder = ++m_uses;
}

} // namespace lm::server
