#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace lm::server {

// How a provider finds the row an update or delete is meant for.
enum class LocateMode {
    Columns,             // the listed locator columns, compared with their fetched values
    ColumnsAndChanged,   // the listed locator columns plus the fetched values of the columns
                         // the client changed: a change made from a stale copy finds no row
    AllColumns,          // every column of the write table except memo and binary ones
    NotLocatable,        // no locator: rows can be inserted but never updated or deleted
};

struct Provider
{
    QString name;
    QString dataset;        // the module's component behind it, the name SetFilter uses
    QString defaultQuery;   // empty: the provider runs only the command text clients send
    QString writeTable;     // empty: nothing can be written through it
    LocateMode locate = LocateMode::Columns;
    QStringList locator;
    QVariantMap defaultParams;   // bound when the default query runs
    bool onDirectory = false;    // runs on the account directory, not on the account set

    // The locator without the columns that only detect concurrent changes (audit flags and
    // the like): enough to find the row again after writing or when reporting a refusal.
    QStringList key() const;
};

// The providers one remote module publishes, looked up by name without regard to case.
class ProviderCatalogue
{
public:
    explicit ProviderCatalogue(QList<Provider> providers);

    const Provider *find(const QString &name) const;
    const Provider *findDataset(const QString &dataset) const;
    const QList<Provider> &providers() const { return m_providers; }

private:
    QList<Provider> m_providers;
    // Every call names its provider: ASCII names lower-cased -> index, while all names are ASCII.
    QHash<QString, qsizetype> m_byAsciiName;
};

const ProviderCatalogue &datasCatalogue();     // the data module: 145 providers
const ProviderCatalogue &datasBbCatalogue();   // the report module: 54 command-text providers

} // namespace lm::server
