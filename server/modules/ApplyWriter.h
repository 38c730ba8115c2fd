#pragma once

#include "platform/remote/RemoteTypes.h"
#include "server/modules/ProviderCatalogue.h"

namespace lm::server {

class ProviderConnection;

// Writes a client's change log to a provider's table: one statement per row, only the table's
// own columns, rows found by the provider's locator with null matching null (never by a
// column clients cannot read: its value from the client is no stored one). A row with a value
// its column's type does not take, that fails, finds no row or finds several is refused and
// leaves nothing behind; the others are written and re-read. The statements run as the
// client's, so rows read back carry no password. The caller owns the transaction and decides
// whether to commit.
class ApplyWriter
{
public:
    // queryColumns: the columns the provider's queries return, which a change set may carry
    // without their being written (joined and calculated ones).
    ApplyWriter(ProviderConnection &connection, const Provider &provider, const QStringList &queryColumns);

    // Runs inside the caller's transaction. refused carries the messages; written holds the
    // re-read row of each change that succeeded (empty for deletes and refusals). A change
    // set naming a column of neither the table nor the queries is refused whole (DataError).
    lm::remote::ApplyResult write(const lm::remote::Delta &delta);

    // After the transaction has ended: the stored values of every refused row, so that the
    // client sees what it conflicts with.
    void readCurrentValues(const lm::remote::Delta &delta, lm::remote::ApplyResult &result);

private:
    struct Located
    {
        QStringList columns;   // table column names
        Row values;
    };

    // How the columns of one change set meet the table, worked out once for all its rows.
    struct DeltaColumns
    {
        const lm::remote::Delta &delta;
        QList<int> table;          // per delta column: its table column, -1 for none
        QStringList key;           // the key columns the change set can fill (see keyOf)
        QList<int> keyPositions;   // per key column: its delta column, -1 for the autonumber
        QString readSql;           // reads a row back by that key
        // The insert statement of the last inserted row and the table columns it wrote: the
        // rows of one change set mostly fill the same columns.
        QList<int> insertColumns;
        QString insertSql;
    };

    // Whether every row runs under a savepoint of its own (see write()).
    enum class RowSavepoints { None, EachRow };
    // A row refused after its statement wrote, outside a savepoint of its own.
    struct WrittenRowRefused
    {
    };

    DeltaColumns columnsOf(const lm::remote::Delta &delta) const;
    lm::remote::ApplyResult writeChanges(DeltaColumns &columns, RowSavepoints savepoints);
    void writeChange(DeltaColumns &columns, int index, RowSavepoints savepoints, lm::remote::ApplyResult &result);
    QString insertSql(DeltaColumns &columns, const QList<int> &tableColumns) const;
    // The row as it stands after the change: for a modify, the fetched values with the changed ones replaced.
    Row valuesAfter(const DeltaColumns &columns, const lm::remote::RowChange &change) const;
    Located locatorOf(const DeltaColumns &columns, const lm::remote::RowChange &change) const;
    Located keyOf(const DeltaColumns &columns, const Row &values) const;
    Row readRow(const DeltaColumns &columns, const Located &key);
    int tableColumn(const QString &name) const;
    QList<int> changedColumns(const DeltaColumns &columns, const lm::remote::RowChange &change) const;
    bool locates(const QString &column) const;
    void checkValue(int tableColumn, const QVariant &value) const;

    ProviderConnection &m_connection;
    const Provider &m_provider;
    const QStringList m_queryColumns;
    QList<ColumnInfo> m_columns;   // of the write table, in table order
    int m_autoIncrement = -1;      // index into m_columns
    bool m_returnsWrittenRow = false;   // inserts and updates hand back the row they wrote
    QStringList m_keyColumns;      // the columns that find a row again, as the table spells them
};

} // namespace lm::server
