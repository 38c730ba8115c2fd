/*
 * Holds reset compiled statements in an unordered vector and finds them by a linear scan that
 * compares the precomputed hash and the owner before the text. A statement handed out by take
 * leaves the cache until keep returns it. keep stamps each entry with a rising counter, so when
 * the vector is full the entry kept longest ago is dropped.
 */
#include "server/engine/StatementCache.h"

#include "server/engine/SqliteStatement.h"

#include <algorithm>

namespace lm {

StatementCache::StatementCache(int capacity)
    : m_capacity(size_t(capacity))
{
    m_entries.reserve(m_capacity);
}

StatementCache::~StatementCache() = default;

std::unique_ptr<CompiledStatement> StatementCache::take(const QString &sql, StatementOwner owner)
{
    const size_t hash = qHash(sql);
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->statement->hash == hash && it->statement->owner == owner && it->statement->sql == sql) {
            std::unique_ptr<CompiledStatement> found = std::move(it->statement);
            // Swapping with the last entry before popping removes it without shifting the rest.
            // Position carries no meaning, because eviction reads lastUse and not order.
            std::swap(*it, m_entries.back());
            m_entries.pop_back();
            return found;
        }
    }
    return nullptr;
}

void StatementCache::keep(std::unique_ptr<CompiledStatement> statement)
{
    const auto same = [&statement](const Entry &entry) {
        return entry.statement->hash == statement->hash && entry.statement->owner == statement->owner
            && entry.statement->sql == statement->sql;
    };
    // The same text compiled twice (one run inside another): one copy is enough.
    if (std::any_of(m_entries.begin(), m_entries.end(), same))
        return;
    if (m_entries.size() >= m_capacity) {
        const auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                             [](const Entry &a, const Entry &b) { return a.lastUse < b.lastUse; });
        std::swap(*oldest, m_entries.back());
        m_entries.pop_back();
    }
    m_entries.push_back({std::move(statement), ++m_clock});
}

void StatementCache::clear()
{
    m_entries.clear();
}

} // namespace lm
