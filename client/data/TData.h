#pragma once

#include "client/data/ConnectionService.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QHash>
#include <QObject>

#include <vector>

namespace lm::client {

class ClientConnection;

// The client data module: the connection Cn to the server's data module, one client dataset
// per use of a server provider (named after the provider without its leading "p"), a data
// source "s" + name for each, the calculated columns, the texts of coded columns, display
// formats and the preloading of lookup lists; and the pool of temporary query datasets.
// Every dataset starts closed. The datasets follow the connection's current session, so
// reconnecting needs nothing from here.
class TData : public QObject
{
    Q_OBJECT

public:
    explicit TData(ClientConnection &connection, QObject *parent = nullptr);
    ~TData() override;

    ClientConnection &connection() const { return m_service.connection(); }
    // Cn as the datasets see it: the connection's session at the time of each call.
    remote::DataService &service() { return m_service; }

    // A dataset by name, without regard to case; dataSet() raises DataError for a name the
    // module does not hold.
    ClientDataSet &dataSet(const QString &name) const;
    ClientDataSet *findDataSet(const QString &name) const;
    QList<ClientDataSet *> dataSets() const;
    // The data source "s" + name of a dataset, by the dataset's name.
    DataSource &dataSource(const QString &dataSetName) const;

    // The general statement runner.
    ClientDataSet &Tmp() const { return *m_tmp; }

    // The first closed member of the pool of temporary datasets ("TMP0", "TMP1", ...; provider
    // "pTmp" on Cn), or a new member when every one is open. A member is free again once its
    // user closes it.
    ClientDataSet &GetTempDataSet();
    int poolSize() const { return int(m_pool.size()); }

    // The company's number of audit levels (CompanyInfo.fAuditNum): a document shows as
    // audited ("审核") when its uFlag has reached it. 1 until set.
    void setAuditLevels(int levels);
    int auditLevels() const { return m_auditLevels; }
    // Reads fAuditNum from CompanyInfo (1 when it holds none) and keeps it.
    void loadAuditLevels();

    // The server's date as "yyyy-mm-dd" (the module method GetServerDate): new rows are dated
    // by the server, not by the clock of the computer the client runs on.
    QString serverDate();

    // Gives the fields the module's display formats and coded texts. Runs by itself whenever
    // a dataset of the module is opened while its controls are enabled; call it after
    // opening one with its controls disabled. Fields that already have a display format or a
    // text hook (a window's own) are left as they are.
    void prepareFields(ClientDataSet &dataSet);

private:
    struct DataSetSetup;
    void createDataSet(const DataSetSetup &setup);
    void addCalculatedFields(ClientDataSet &dataSet);
    void addPreloading(ClientDataSet &dataSet);
    void applyFieldRule(const QString &dataSetName, Field &field);
    QVariant orderNumberOf(ClientDataSet &lines);

    ConnectionService m_service;
    QHash<QString, ClientDataSet *> m_byName;    // lower-case name -> dataset
    QHash<ClientDataSet *, DataSource *> m_sources;
    QList<ClientDataSet *> m_ordered;
    ClientDataSet *m_tmp = nullptr;
    std::vector<ClientDataSet *> m_pool;
    int m_auditLevels = 1;
};

// The process's data module, set once at start-up; raises DataError before that.
TData &Data();
void setData(TData *data);

} // namespace lm::client
