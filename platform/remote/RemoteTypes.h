#pragma once

#include "platform/core/DataTypes.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// The values the calls of a session carry (DataService.h, AccountSetService.h).
namespace lm::remote {

// The two remote modules a session offers: the data module and the report module.
enum class Module { Datas, DatasBb };

struct FetchRequest
{
    Module module = Module::Datas;
    QString provider;
    QString commandText;  // empty: the provider's default query
    QVariantMap params;   // named parameters
    int packetSize = -1;  // rows in the first packet; -1: as many as the server allows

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

// One packet of a fetch. Every packet carries the columns; cursor names the rest of the rows
// on the server, 0 when this packet ends the result.
struct FetchPacket
{
    RowSet rows;
    qint64 cursor = 0;

    bool operator==(const FetchPacket &) const = default;
};

// Outcome of the login call. On success user holds the user's AppUser row, without its
// password column.
struct LoginResult
{
    enum Outcome { LoggedIn, NoSuchUser, WrongPassword } outcome = NoSuchUser;
    RowSet user;

    bool operator==(const LoginResult &) const = default;
};

} // namespace lm::remote
