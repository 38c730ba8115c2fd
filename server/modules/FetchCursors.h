#pragma once

#include "server/engine/SqlEngine.h"

#include <map>
#include <memory>

namespace lm::server {

// The unfinished fetches of one session, each under a handle, each on a read-only connection
// of its own: cursors of one connection share one snapshot, so a cursor sharing a connection
// would show a later fetch rows from before the session's own commit. At most
// MaxCursorsPerSession are kept (keeping one more closes the least recently used), and one
// unused for CursorIdleSeconds is closed by the next closeIdle().
class FetchCursors
{
public:
    struct Fetch
    {
        std::unique_ptr<SqlConnection> reader;   // declared first: it outlives its cursor
        std::unique_ptr<SqlCursor> cursor;
        // Per column, whether a change set may not write it: found once, with the first packet.
        QList<bool> readOnly;
    };

    FetchCursors() = default;
    FetchCursors(const FetchCursors &) = delete;
    FetchCursors &operator=(const FetchCursors &) = delete;

    // Keeps a fetch with rows still to read; returns its handle (never 0).
    qint64 keep(Fetch fetch);
    // The fetch under handle, now the most recently used; an unknown or closed handle is the
    // DataError "查询游标已关闭，请重新打开数据集".
    Fetch &use(qint64 handle);
    // Closes the cursor under handle and returns its connection (null for an unknown handle).
    std::unique_ptr<SqlConnection> close(qint64 handle);
    void closeIdle();
    void clear();

    int size() const { return int(m_open.size()); }

private:
    struct Entry
    {
        Fetch fetch;
        qint64 lastUsedMs = 0;   // Clock time
        quint64 useOrder = 0;    // larger: used more recently
    };

    void touch(Entry &entry);

    std::map<qint64, Entry> m_open;
    qint64 m_nextHandle = 1;
    quint64 m_uses = 0;
};

} // namespace lm::server
