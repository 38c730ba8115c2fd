#pragma once

#include "platform/remote/EncodedFetch.h"
#include "platform/remote/RemoteService.h"
#include "server/engine/SqlEngine.h"

#include <QHash>
#include <memory>

namespace lm::server {

class BackupSnapshot;
class ProviderCatalogue;
class ProviderConnection;
class RestoreUpload;
class ServerContext;
struct Provider;

// One client connection: the data module Datas and the report module DatasBb, both on the
// account set this client chose (ConnectAct), plus the account directory.
class Session : public lm::remote::RemoteService, public lm::remote::EncodedFetch
{
public:
    explicit Session(ServerContext &context);
    ~Session() override;

    RowSet fetch(const lm::remote::FetchRequest &request) override;
    QByteArray fetchEncoded(const lm::remote::FetchRequest &request) override;
    lm::remote::ApplyResult apply(const lm::remote::Delta &delta) override;
    qint64 execute(const lm::remote::ExecuteRequest &request) override;
    lm::remote::BatchResult batch(const QList<lm::remote::BatchStep> &steps) override;
    QVariant call(lm::remote::Module module, const QString &method, const QVariantList &args) override;

    QList<lm::remote::AccountSetInfo> listAccountSets() override;
    void createAccountSet(const lm::remote::AccountSetInfo &info) override;
    void renameAccountSet(const QString &code, const QString &newName) override;
    void deleteAccountSet(const QString &code) override;
    qint64 beginBackup(const QString &code) override;
    QByteArray backupChunk(qint64 offset, int maxBytes) override;
    void endBackup() override;
    void beginRestore(const lm::remote::AccountSetInfo &target) override;
    void restoreChunk(const QByteArray &bytes) override;
    void finishRestore() override;

private:
    const Provider &providerOf(lm::remote::Module module, const QString &name) const;
    ProviderConnection connectionFor(const Provider &provider);
    SqlConnection &accountSet();
    SqlConnection &directory();
    // Runs a fetch, handing its values to rows; returns the description of the columns.
    QList<ColumnInfo> fetchInto(const lm::remote::FetchRequest &request, RowReceiver &rows);
    QStringList defaultColumns(ProviderConnection &connection, const Provider &provider);
    void markReadOnly(ProviderConnection &connection, const Provider &provider, QList<ColumnInfo> &columns);

    int connectAct(const QVariantList &args);
    int getAccounts();
    void setFilter(lm::remote::Module module, const QVariantList &args);

    ServerContext &m_context;
    QString m_accountCode;                        // empty until ConnectAct
    std::unique_ptr<SqlConnection> m_accountSet;  // opened on first use
    std::unique_ptr<SqlConnection> m_directory;
    QHash<QString, QString> m_filters[2];         // per module: lower-case dataset -> filter
    QHash<QString, QStringList> m_defaultColumns; // lower-case provider -> columns, this account set
    std::unique_ptr<BackupSnapshot> m_backup;
    std::unique_ptr<RestoreUpload> m_restore;
    lm::remote::AccountSetInfo m_restoreTarget;
};

} // namespace lm::server
