#pragma once

#include "client/data/ConnectionService.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QHash>
#include <QObject>

namespace lm::client {

class ClientConnection;

// The report data module: one client dataset per provider of the server's report module
// (named after the provider without its leading "p", 50 rows per packet) and a data source
// "s" + name for each, on the connection CnBb. The report module is part of the same
// session as the data module, so CnBb is the client's one connection.
class TDataBb : public QObject
{
    Q_OBJECT

public:
    explicit TDataBb(ClientConnection &connection, QObject *parent = nullptr);

    remote::DataService &service() { return m_service; }

    ClientDataSet &dataSet(const QString &name) const;   // DataError for an unknown name
    ClientDataSet *findDataSet(const QString &name) const;
    QList<ClientDataSet *> dataSets() const { return m_ordered; }
    DataSource &dataSource(const QString &dataSetName) const;

private:
    ConnectionService m_service;
    QHash<QString, ClientDataSet *> m_byName;
    QHash<ClientDataSet *, DataSource *> m_sources;
    QList<ClientDataSet *> m_ordered;
};

// The process's report data module: made on first use over the connection of the data
// module (Data()) and owned by it, so it goes when that module goes.
TDataBb &DataBb();

} // namespace lm::client
