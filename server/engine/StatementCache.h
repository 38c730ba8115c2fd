#pragma once

#include "server/engine/SqlEngine.h"

#include <QString>

#include <memory>
#include <vector>

namespace lm {

struct CompiledStatement;

// The compiled statements of one connection, kept for their next run: compiling is most of
// the cost of the short statements a server runs over and over (saving a document, reading
// back what it wrote). Found by their text and whom they were compiled for; the least recently
// used goes when it is full.
class StatementCache
{
public:
    explicit StatementCache(int capacity);
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    // The kept statement for sql compiled for owner, now the caller's; null when none is kept.
    std::unique_ptr<CompiledStatement> take(const QString &sql, StatementOwner owner);
    // Keeps a statement that has been reset.
    void keep(std::unique_ptr<CompiledStatement> statement);
    void clear();

private:
    struct Entry
    {
        std::unique_ptr<CompiledStatement> statement;
        quint64 lastUse;
    };

    std::vector<Entry> m_entries;
    const size_t m_capacity;
    quint64 m_clock = 0;
};

} // namespace lm
