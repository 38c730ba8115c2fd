#pragma once

#include "platform/core/DataTypes.h"
#include "platform/remote/RemoteTypes.h"

#include <QFlags>
#include <QString>
#include <QStringList>

namespace lm {

class ClientDataSet;

// Where a dataset stands. CalcFields and Filter are reported while OnCalcFields or
// OnFilterRecord run for a row.
enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };

// Data fields come from the server (or an in-memory table) and are sent back when changed.
// Calculated fields are recomputed whenever a row is read in or changed; internally
// calculated fields are client-side slots kept per row (OnCalcFields may fill them, windows
// may write them). Neither of the last two is ever sent to the server.
enum class FieldKind { Data, Calculated, InternalCalc };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

enum class IndexOption { Descending = 0x1, CaseInsensitive = 0x2 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)

// A named sort order. `fields` and `descFields` list field names separated by ";";
// with Descending the whole order is reversed, otherwise only the fields in descFields are.
struct IndexDef
{
    QString name;
    QString fields;
    IndexOptions options;
    QString descFields;
};

// A remembered row. It stays valid while the dataset stays open and the row exists.
struct Bookmark
{
    quint64 generation = 0;
    int record = -1;

    bool isNull() const { return record < 0; }
    bool operator==(const Bookmark &other) const = default;
};

// What the change log holds for a row.
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// What the reconcile hook decides for a refused row.
enum class ReconcileAction {
    Skip,    // keep the change pending (default)
    Abort,   // keep it pending and ask about no further row
    Merge,   // keep the change, but against the row as it stands on the server now
    Correct, // keep it pending with the values the hook put into newValues
    Cancel,  // undo the local change of this row
    Refresh, // undo the local change and take the row as it stands on the server now
};

// One row the server refused, as the reconcile hook sees it. Values follow `columns` (the
// dataset's data fields).
struct ReconcileError
{
    QString message;
    remote::ChangeKind kind = remote::ChangeKind::Insert;
    Bookmark record;
    QStringList columns;
    Row oldValues;      // as fetched (empty for an insert)
    Row newValues;      // as the client wrote them (empty for a delete); Correct takes them
    Row currentValues;  // the row as it stands on the server now (empty when gone)
};

// A refused row of the last ApplyUpdates, for the window's own message.
struct ApplyError
{
    QString message;
    remote::ChangeKind kind = remote::ChangeKind::Insert;
    Bookmark record;
};

} // namespace lm

Q_DECLARE_OPERATORS_FOR_FLAGS(lm::LocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(lm::IndexOptions)
