#pragma once

#include "platform/remote/DataService.h"
#include "platform/remote/EncodedFetch.h"
#include "server/engine/SqlEngine.h"

#include <QHash>
#include <memory>

namespace lm::server {

class ProviderCatalogue;
class ProviderConnection;
class SessionState;
struct Provider;

// The data half of a client's session: the data module Datas and the report module DatasBb,
// both on the account set this client chose (ConnectAct), plus the account directory.
class Session final : public lm::remote::DataService, public lm::remote::EncodedFetch
{
public:
    explicit Session(SessionState &state);
    ~Session() override;

    lm::remote::FetchPacket fetch(const lm::remote::FetchRequest &request) override;
    QByteArray fetchEncoded(const lm::remote::FetchRequest &request) override;
    lm::remote::FetchPacket fetchMore(qint64 cursor, int packetSize) override;
    void closeCursor(qint64 cursor) override;
    lm::remote::ApplyResult apply(const lm::remote::Delta &delta) override;
    qint64 execute(const lm::remote::ExecuteRequest &request) override;
    lm::remote::BatchResult batch(const QList<lm::remote::BatchStep> &steps) override;
    QVariant call(lm::remote::Module module, const QString &method, const QVariantList &args) override;
    lm::remote::LoginResult login(const QString &userCode, const QString &password) override;

private:
    const Provider &providerOf(lm::remote::Module module, const QString &name) const;
    ProviderConnection connectionFor(const Provider &provider);
    SqlConnection &accountSet();
    // Runs a fetch, handing its values to rows; returns the description of the columns.
    QList<ColumnInfo> fetchInto(const lm::remote::FetchRequest &request, RowReceiver &rows);
    QStringList defaultColumns(ProviderConnection &connection, const Provider &provider);
    void markReadOnly(ProviderConnection &connection, const Provider &provider, QList<ColumnInfo> &columns);

    int connectAct(const QVariantList &args);
    int getAccounts();
    void setFilter(lm::remote::Module module, const QVariantList &args);

    SessionState &m_state;
    std::unique_ptr<SqlConnection> m_accountSet;  // opened on first use
    QHash<QString, QString> m_filters[2];         // per module: lower-case dataset -> filter
    QHash<QString, QStringList> m_defaultColumns; // lower-case provider -> columns, this account set
};

} // namespace lm::server
