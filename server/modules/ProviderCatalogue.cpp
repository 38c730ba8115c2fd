/*
 * Looks up a module's providers by name or dataset without regard to case, and splits a provider's
 * locator into the columns that identify a row and those that only notice concurrent changes. The
 * constructor builds a hash from lower-cased name to index only when every provider name is ASCII.
 * find() uses that hash for ASCII queries and otherwise scans the list with a case-insensitive
 * compare, as findDataset() always does.
 */
#include "server/modules/ProviderCatalogue.h"

#include <algorithm>

namespace lm::server {

namespace {
// Locator columns that are there to notice another client's change (audit state, use of the
// remaining balance, spare fields), not to identify the row.
const QStringList &concurrencyColumns()
{
    static const QStringList columns = {
        QStringLiteral("uFlag"), QStringLiteral("SYJY"), QStringLiteral("SRCNO"),
        QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("ITMP"),
        QStringLiteral("IsMaterial"),
    };
    return columns;
}

bool isAscii(const QString &text)
{
    // ASCII here means every UTF-16 code unit is below 0x80.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// For ASCII text, comparing without case is comparing the lower-case forms.
QString asciiKey(const QString &name)
{
    QString key = name;
    // Only A to Z are changed, which for ASCII text gives the same equality as
    // Qt::CaseInsensitive.
    for (QChar &c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return key;
}
} // namespace

QStringList Provider::key() const
{
    QStringList result;
    for (const QString &column : locator) {
        // The match ignores case, so a locator column spelled "UFLAG" or "uflag" is dropped as
        // well.
        if (!concurrencyColumns().contains(column, Qt::CaseInsensitive))
            result << column;
    }
    return result;
}

ProviderCatalogue::ProviderCatalogue(QList<Provider> providers)
    : m_providers(std::move(providers))
{
    // One non-ASCII name leaves the hash empty, so every find() falls back to the scan.
    if (!std::all_of(m_providers.cbegin(), m_providers.cend(), [](const Provider &p) { return isAscii(p.name); }))
        return;
    for (qsizetype i = 0; i < m_providers.size(); ++i) {
        const QString key = asciiKey(m_providers[i].name);
        // On duplicate names the first index stays, the same provider the linear scan would return
        // first.
        if (!m_byAsciiName.contains(key))
            m_byAsciiName.insert(key, i);
    }
}

const Provider *ProviderCatalogue::find(const QString &name) const
{
    // A non-ASCII query, or an empty hash, takes the scan below instead of the hash.
    if (!m_byAsciiName.isEmpty() && isAscii(name)) {
        const auto it = m_byAsciiName.constFind(asciiKey(name));
        return it == m_byAsciiName.constEnd() ? nullptr : &m_providers[it.value()];
    }
    for (const Provider &p : m_providers) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const Provider *ProviderCatalogue::findDataset(const QString &dataset) const
{
    for (const Provider &p : m_providers) {
        if (p.dataset.compare(dataset, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace lm::server
