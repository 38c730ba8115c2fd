#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <utility>

// Where a catalogue row is used: (table, column holding the row's ID) pairs. One list serves
// both the reference check before a delete and the delete that runs only while the row is
// unused, so the two cannot disagree.
namespace lm::client::sql {

template <size_t N>
using Uses = std::array<std::pair<const char *, const char *>, N>;

// " and not exists (select 1 from T where C = id)" for every use.
template <size_t N>
QString unusedCondition(const Uses<N> &uses, qint64 id)
{
    QString condition;
    for (const auto &[table, column] : uses)
        condition += QStringLiteral(" and not exists (select 1 from %1 where %2 = %3)")
                         .arg(QLatin1String(table), QLatin1String(column))
                         .arg(id);
    return condition;
}

// One count per use, joined with " union ".
template <size_t N>
QString countsOfUses(const Uses<N> &uses, qint64 id)
{
    QStringList parts;
    for (const auto &[table, column] : uses)
        parts.append(QStringLiteral(" select count(*) from %1 where %2 = %3")
                         .arg(QLatin1String(table), QLatin1String(column))
                         .arg(id));
    return parts.join(QStringLiteral(" union "));
}

} // namespace lm::client::sql
