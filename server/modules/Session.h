#pragma once

#include "platform/remote/DataService.h"
#include "platform/remote/EncodedFetch.h"
#include "server/engine/SqlEngine.h"
#include "server/modules/FetchCursors.h"

#include <QHash>
#include <memory>

namespace lm::server {

class ProviderCatalogue;
class ProviderConnection;
class SessionState;
struct Provider;

// The data half of a client's session: the data module Datas and the report module DatasBb,
// both on the account set this client chose (ConnectAct), plus the account directory. What
// each call needs the session to have reached is SessionState::require()'s business. Every
// statement a client sends runs as the client's (the engine's sandbox and the server's time
// limit); fetches hand their rows over in packets, the rest of each kept in a cursor.
class Session final : public lm::remote::DataService, public lm::remote::EncodedFetch
{
public:
    explicit Session(SessionState &state);
    ~Session() override;

    lm::remote::FetchPacket fetch(const lm::remote::FetchRequest &request) override;
    QByteArray fetchEncoded(const lm::remote::FetchRequest &request) override;
    lm::remote::FetchPacket fetchMore(qint64 cursor, int packetSize) override;
    QByteArray fetchMoreEncoded(qint64 cursor, int packetSize) override;
    void closeCursor(qint64 cursor) override;
    lm::remote::ApplyResult apply(const lm::remote::Delta &delta) override;
    qint64 execute(const lm::remote::ExecuteRequest &request) override;
    lm::remote::BatchResult batch(const QList<lm::remote::BatchStep> &steps) override;
    QVariant call(lm::remote::Module module, const QString &method, const QVariantList &args) override;
    lm::remote::LoginResult login(const QString &userCode, const QString &password) override;

    // Unfinished fetches now open (for tests).
    int openCursors() const { return m_cursors.size(); }

private:
    const Provider &providerOf(lm::remote::Module module, const QString &name) const;
    ProviderConnection connectionFor(const Provider &provider);
    // As connectionFor(), for a call that writes: the account set's file is checked first; the
    // directory's providers are refused.
    ProviderConnection writerFor(const Provider &provider);
    SqlConnection &accountSet();
    // The account set's connection, once its file has been found still to be the database
    // on disk: a write into a moved, deleted or truncated file would be lost.
    SqlConnection &accountSetForWriting();
    // After a failure of the account set's file (permission, I/O, damage), the connections
    // on it are opened anew at their next use, so that a passing cause does not outlive itself.
    void noteFailure(const DataError &error);
    void dropAccountSet();
    // The first packet of a fetch into rows; returns the columns, and in cursor the handle of
    // the rest (0: there is none).
    QList<ColumnInfo> fetchFirst(const lm::remote::FetchRequest &request, RowReceiver &rows, qint64 &cursor);
    // The next packet of the fetch under cursor; cursor becomes 0 when it was the last.
    QList<ColumnInfo> fetchNext(qint64 &cursor, int packetSize, RowReceiver &rows);
    QList<ColumnInfo> fetchUserList(const Provider &provider, RowReceiver &rows);
    // A read-only connection for one cursor, on the provider's database.
    std::unique_ptr<SqlConnection> takeReader(const Provider &provider);
    void keepReader(std::unique_ptr<SqlConnection> reader);
    QStringList defaultColumns(ProviderConnection &connection, const Provider &provider);
    // The columns a change set through provider may carry: its queries' (default and fetched).
    QStringList queryColumns(ProviderConnection &connection, const Provider &provider);
    void markReadOnly(const Provider &provider, QList<ColumnInfo> &columns);
    void loginFailed(const QString &userCode, const QString &outcome);
    void endLogin();

    int connectAct(const QVariantList &args);
    int getAccounts();
    void setFilter(lm::remote::Module module, const QVariantList &args);

    SessionState &m_state;
    std::unique_ptr<SqlConnection> m_accountSet;   // opened on first use; the session writes here
    bool m_reopenAccountSet = false;               // a file failure: open it anew at its next use
    std::unique_ptr<SqlConnection> m_spareReader;  // a reader no cursor uses, kept for the next
    FetchCursors m_cursors;
    QHash<QString, QString> m_filters[2];          // per module: lower-case dataset -> filter
    QHash<QString, QStringList> m_defaultColumns;  // lower-case provider -> columns, this account set
    QHash<QString, QStringList> m_fetchedColumns;  // lower-case provider -> columns its fetches returned
};

} // namespace lm::server
