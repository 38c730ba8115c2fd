/*
 * Builds the report data module: one client dataset and one data source per name in a fixed list,
 * all sharing one ConnectionService over the given connection. The constructor fills three
 * containers together, so every dataset has a source and a place in the order. dataSet and
 * dataSource look names up through them, and DataBb hands out one shared instance parented to the
 * data module.
 */
#include "client/data/TDataBb.h"

#include "client/data/TData.h"
#include "platform/core/Errors.h"

#include <QPointer>

namespace lm::client {

namespace {

const char *const kReportDataSets[] = {
    "KhXsHz", "KhXsMx", "HpXsHz", "HpXsMx", "YwyXsHz", "YwyXsMx", "DqXsHz", "DqXsMx", "HplbXsHz", "HplbXsMx",
    "HpXsMlHz", "HpXsMlMx", "XsMlAdjs", "YwyYjtj", "XsddQk", "XsMsdj", "XsMlNb", "XsMlNbMx", "GysGhHz",
    "GysGhMx", "HpCgHz", "HpCgMx", "YwyCgHz", "YwyCgMx", "CgddQk", "CgMfDj", "CkkcHz", "CkkcMx", "HpCwb",
    "YskZb", "YskZlfx", "YfkZb", "YfkZlfx", "YskMx", "YfkMx", "YskZlMx", "YfkZlMx", "Fxt", "RqLsz",
    "GysLsz", "KhLsz", "SzLsz", "CkLsz", "SzHz", "XjyhHz", "YyqkHz", "SzMx", "XjyhMx", "Yylrb", "JdqYsk",
    "CqYsk", "JdqYfk", "CqYfk", "BbPub",
};

} // namespace

TDataBb::TDataBb(ClientConnection &connection, QObject *parent)
    : QObject(parent), m_service(connection)
{
    // For "KhXsHz" this gives the provider "pKhXsHz", the source "sKhXsHz" and the lookup key
    // "khxshz".
    for (const char *name : kReportDataSets) {
        const QString dataSetName = QString::fromLatin1(name);
        auto *dataSet = new ClientDataSet(this);
        dataSet->setObjectName(dataSetName);
        dataSet->setDataService(&m_service);
        dataSet->setModule(remote::Module::DatasBb);
        dataSet->setProviderName(QLatin1Char('p') + dataSetName);
        dataSet->setPacketSize(50);
        auto *source = new DataSource(this);
        source->setObjectName(QLatin1Char('s') + dataSetName);
        source->setDataSet(dataSet);
        // Keys are lower-cased here and in findDataSet, so any spelling of a name finds its
        // dataset.
        m_byName.insert(dataSetName.toLower(), dataSet);
        m_sources.insert(dataSet, source);
        m_ordered.append(dataSet);
    }
}

ClientDataSet &TDataBb::dataSet(const QString &name) const
{
    if (ClientDataSet *found = findDataSet(name))
        return *found;
    throw DataError(QStringLiteral("报表数据模块中没有数据集'%1'").arg(name));
}

ClientDataSet *TDataBb::findDataSet(const QString &name) const
{
    return m_byName.value(name.toLower());
}

DataSource &TDataBb::dataSource(const QString &dataSetName) const
{
    // An unknown name throws in dataSet before the map is read, so the dereference only ever sees
    // sources the constructor stored.
    return *m_sources.value(&dataSet(dataSetName));
}

TDataBb &DataBb()
{
    static QPointer<TDataBb> reports;
    TData &data = Data();
    // A new module is made when the last one is gone (the QPointer turns null) or when Data() now
    // returns a different module.
    if (!reports || reports->parent() != &data)
        reports = new TDataBb(data.connection(), &data);
    return *reports;
}

} // namespace lm::client
