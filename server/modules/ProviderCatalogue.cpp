#include "server/modules/ProviderCatalogue.h"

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
} // namespace

QStringList Provider::key() const
{
    if (locate == LocateMode::IdAndChanged)
        return {QStringLiteral("ID")};
    QStringList result;
    for (const QString &column : locator) {
        if (!concurrencyColumns().contains(column, Qt::CaseInsensitive))
            result << column;
    }
    return result;
}

ProviderCatalogue::ProviderCatalogue(QList<Provider> providers)
    : m_providers(std::move(providers))
{
}

const Provider *ProviderCatalogue::find(const QString &name) const
{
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
