#pragma once

#include "platform/core/DataTypes.h"
#include "platform/core/Errors.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace lm::remote {

// The two remote modules a session offers: the data module and the report module.
enum class Module { Datas, DatasBb };

struct FetchRequest
{
    Module module = Module::Datas;
    QString provider;
    QString commandText;  // empty: the provider's default query
    QVariantMap params;   // named parameters
    int packetSize = -1;  // -1: all rows at once

    bool operator==(const FetchRequest &) const = default;
};

enum class ChangeKind { Insert, Modify, Delete };

// One row of a client's change log. Values are in the order of Delta::columns.
struct RowChange
{
    ChangeKind kind = ChangeKind::Insert;
    Row oldValues;          // as fetched (Modify, Delete)
    Row newValues;          // as written (Insert, Modify)
    QList<bool> changed;    // per column, Modify only: the user changed it

    bool operator==(const RowChange &) const = default;
};

struct Delta
{
    Module module = Module::Datas;
    QString provider;
    QStringList columns;
    QList<RowChange> changes;
    int maxErrors = 0;      // -1: no limit

    bool operator==(const Delta &) const = default;
};

struct RefusedRow
{
    int change = -1;        // index into Delta::changes
    QString message;        // the database's own message
    Row currentValues;      // the row as it stands now (empty when gone)

    bool operator==(const RefusedRow &) const = default;
};

struct ApplyResult
{
    bool committed = false;          // false: nothing of the change set was written
    QList<RefusedRow> refused;
    QList<Row> written;              // per change: the row re-read after writing (empty for Delete)
    QStringList columns;             // the columns of the re-read rows

    bool operator==(const ApplyResult &) const = default;
};

struct ExecuteRequest
{
    Module module = Module::Datas;
    QString provider;
    QString commandText;
    QVariantMap params;

    bool operator==(const ExecuteRequest &) const = default;
};

// Several change sets and statements in one transaction: all or nothing.
struct BatchStep
{
    enum Kind { Apply, Execute } kind = Execute;
    Delta delta;
    ExecuteRequest execute;
    // For Execute: refuse the whole batch when the statement changes no row.
    bool requireRows = false;

    bool operator==(const BatchStep &) const = default;
};

struct BatchResult
{
    bool committed = false;
    QList<ApplyResult> applies;      // one per Apply step, in order
    QList<qint64> rowsAffected;      // one per Execute step, in order
    QString error;                   // why the batch was rolled back

    bool operator==(const BatchResult &) const = default;
};

struct AccountSetInfo
{
    QString code;
    QString name;
    QString company;

    bool operator==(const AccountSetInfo &) const = default;
};

// What one client session can ask of the server. The server's session implements it; the
// client's socket proxy implements it by sending each call over the wire. Every failure is
// thrown as lm::DataError carrying the server's message (ConnectionError when the link broke).
class RemoteService
{
public:
    virtual ~RemoteService() = default;

    virtual RowSet fetch(const FetchRequest &request) = 0;
    virtual ApplyResult apply(const Delta &delta) = 0;
    virtual qint64 execute(const ExecuteRequest &request) = 0;
    virtual BatchResult batch(const QList<BatchStep> &steps) = 0;

    // Module methods: SetFilter, GetAccounts, ConnectAct, GetServerDate, GetServerDateTime.
    virtual QVariant call(Module module, const QString &method, const QVariantList &args) = 0;

    // Account-set operations, carried out by the server on its own files.
    virtual QList<AccountSetInfo> listAccountSets() = 0;
    virtual void createAccountSet(const AccountSetInfo &info) = 0;
    virtual void renameAccountSet(const QString &code, const QString &newName) = 0;
    virtual void deleteAccountSet(const QString &code) = 0;
    // A consistent snapshot of the account set, read in pieces: begin, chunks, end.
    virtual qint64 beginBackup(const QString &code) = 0;              // returns the size in bytes
    virtual QByteArray backupChunk(qint64 offset, int maxBytes) = 0;
    virtual void endBackup() = 0;
    // Upload a backup file in pieces and register it under a new code.
    virtual void beginRestore(const AccountSetInfo &target) = 0;
    virtual void restoreChunk(const QByteArray &bytes) = 0;
    virtual void finishRestore() = 0;                                   // checks, then registers
};

} // namespace lm::remote
