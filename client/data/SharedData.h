#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace lm::client {

class TData;

// A member of the data module's pool for the length of a scope: closed again however the
// scope ends, so the member is free for the next user.
class PooledDataSet
{
public:
    explicit PooledDataSet(TData &data);
    ~PooledDataSet();
    PooledDataSet(const PooledDataSet &) = delete;
    PooledDataSet &operator=(const PooledDataSet &) = delete;

    ClientDataSet &operator*() const { return m_dataSet; }
    ClientDataSet *operator->() const { return &m_dataSet; }

private:
    ClientDataSet &m_dataSet;
};

// Runs a select on a pooled dataset: the first column of the first row. Without a row: ""
// for a text column, 0 for a numeric or Yes/No column, null for anything else. Server errors
// propagate.
QVariant QueryScalar(TData &data, const QString &select);

// Copies the columns of the select's first row, in order, into the fields named in `fields`
// ("A;B;C") of the target's current row, putting it into Edit first unless it is editing.
// Without a row: with `clear`, numeric fields become 0 and text fields "" (others stay);
// the result is false. The list must not name more fields than the select returns.
bool FillFieldsFromQuery(TData &data, const QString &select, ClientDataSet &target, const QString &fields,
                         bool clear);

// Runs a statement that returns no rows; false on any error, which is not reported.
bool ExecSqlCommand(TData &data, const QString &statement);

// The hook set of a dataset as a whole (data-source and field hooks are not part of it).
void SaveDataSetEvents(const ClientDataSet &dataSet, DataSetEvents &area);
void RestoreDataSetEvents(ClientDataSet &dataSet, const DataSetEvents &area);
void ClearDataSetEvents(ClientDataSet &dataSet);

// Appends a script that recreates every row of the table through the data module's Tmp:
// "delete from T", then one "insert into T(A,B) Values(...) " line per row (each ending in
// CR LF). Text, memo and date values are trimmed and quoted with inner quotes doubled;
// null is Null, blobs null, numbers and Yes/No as their text. An empty table adds nothing.
// Tmp is left open.
void TableToSqlScript(TData &data, const QString &table, QStringList &lines);

// The delete-reference check of the catalogues. `code` (any case) names the catalogue:
// HP, HPLB, CUST, CK, PUR, ITEMTYPE, DEPT, YHZ (user groups: `id` is the group name), and
// ZH (money accounts) and SRZCLB (income and expense categories). Returns the message to
// show when the row is used elsewhere, empty text when it may be deleted. An id that is not
// an integer (for the numeric codes) or an unknown code raises DataError.
QString dataReferencedMessage(TData &data, const QString &code, const QString &id);

} // namespace lm::client
