#include "server/modules/ApplyWriter.h"

#include "server/modules/ColumnValueCheck.h"
#include "server/modules/ProviderConnection.h"

namespace lm::server {

using lm::remote::ApplyResult;
using lm::remote::ChangeKind;
using lm::remote::Delta;
using lm::remote::RefusedRow;
using lm::remote::RowChange;

namespace {

const QString kRowNotFound = QStringLiteral("记录未找到或已被其他用户修改");
const QString kSeveralRows = QStringLiteral("定位到多条记录，未修改");

// A row the writer refuses on its own account (not found, ambiguous, not locatable).
class RowRefused : public DataError
{
public:
    using DataError::DataError;
};

bool isLarge(const ColumnInfo &column)
{
    return column.type == FieldType::Memo || column.type == FieldType::Blob;
}

// Column names are matched without regard to case, as the engine does.
qsizetype positionOf(const QStringList &names, const QString &name)
{
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString whereClause(const QStringList &columns)
{
    QStringList terms;
    for (const QString &column : columns)
        terms << column + QStringLiteral(" IS ?");
    return terms.join(QStringLiteral(" and "));
}

} // namespace

ApplyWriter::ApplyWriter(ProviderConnection &connection, const Provider &provider, const QStringList &queryColumns)
    : m_connection(connection), m_provider(provider), m_queryColumns(queryColumns)
{
    if (provider.writeTable.isEmpty())
        throw DataError(QStringLiteral("提供者 %1 不能保存数据").arg(provider.name));
    m_columns = connection.db().tableColumns(provider.writeTable);
    if (m_columns.isEmpty())
        throw DataError(QStringLiteral("提供者 %1 的数据表 %2 不存在").arg(provider.name, provider.writeTable));
    bool hidesColumn = false;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].type == FieldType::AutoInc)
            m_autoIncrement = i;
        hidesColumn = hidesColumn || !locates(m_columns[i].name);
    }
    // A write that hands back a column clients do not read would read it.
    m_returnsWrittenRow = connection.db().returnsStoredRows() && !hidesColumn;
    if (m_provider.locate == LocateMode::AllColumns) {
        for (const ColumnInfo &column : std::as_const(m_columns)) {
            if (!isLarge(column) && locates(column.name))
                m_keyColumns << column.name;
        }
    } else {
        for (const QString &name : m_provider.key()) {
            const int t = tableColumn(name);
            if (t >= 0 && locates(m_columns[t].name))
                m_keyColumns << m_columns[t].name;
        }
    }
}

ApplyWriter::DeltaColumns ApplyWriter::columnsOf(const Delta &delta) const
{
    DeltaColumns columns{delta, {}, {}, {}, {}, {}, {}};
    columns.table.reserve(delta.columns.size());
    for (const QString &name : delta.columns) {
        const int t = tableColumn(name);
        if (t < 0 && !m_queryColumns.contains(name, Qt::CaseInsensitive)) {
            throw DataError(QStringLiteral("提供者 %1 没有字段 %2：修改未保存").arg(m_provider.name, name));
        }
        columns.table << t;
    }
    // A key column the change set does not carry counts only when it is the autonumber: the
    // engine fills that in on insert.
    for (const QString &name : m_keyColumns) {
        const qsizetype c = positionOf(delta.columns, name);
        const bool isAutoIncrement = m_autoIncrement >= 0 && name == m_columns[m_autoIncrement].name;
        if (c < 0 && !isAutoIncrement)
            continue;
        columns.key << name;
        columns.keyPositions << int(c);
    }
    if (!columns.key.isEmpty())
        columns.readSql = QStringLiteral("select * from %1 where %2").arg(m_provider.writeTable, whereClause(columns.key));
    return columns;
}

// The rows run under one savepoint for the change set. A refused row mostly leaves nothing to
// take back: its value is checked before its statement runs, and a statement that finds no row
// changed none. A row refused after its statement wrote (several rows found, or the row not
// read back) needs a savepoint of its own, and so does a statement the engine refused (a key
// taken, a check failed): PostgreSQL lets nothing else run in the transaction after that until
// it is rolled back to a savepoint. Then the change set is taken back and written again with a
// savepoint for every row, which only a failing change set pays for.
ApplyResult ApplyWriter::write(const Delta &delta)
{
    DeltaColumns columns = columnsOf(delta);
    SqlConnection &db = m_connection.db();
    db.execute(QStringLiteral("SAVEPOINT apply_delta"));
    try {
        ApplyResult result = writeChanges(columns, RowSavepoints::None);
        db.execute(QStringLiteral("RELEASE apply_delta"));
        return result;
    } catch (const WrittenRowRefused &) {
        db.execute(QStringLiteral("ROLLBACK TO apply_delta"));
        db.execute(QStringLiteral("RELEASE apply_delta"));
    }
    return writeChanges(columns, RowSavepoints::EachRow);
}

ApplyResult ApplyWriter::writeChanges(DeltaColumns &columns, RowSavepoints savepoints)
{
    ApplyResult result;
    result.columns.reserve(m_columns.size());
    for (const ColumnInfo &column : std::as_const(m_columns))
        result.columns << column.name;
    result.written.reserve(columns.delta.changes.size());
    for (int i = 0; i < columns.delta.changes.size(); ++i) {
        result.written.append(Row());
        writeChange(columns, i, savepoints, result);
    }
    return result;
}

QString ApplyWriter::insertSql(DeltaColumns &columns, const QList<int> &tableColumns) const
{
    if (columns.insertSql.isNull() || columns.insertColumns != tableColumns) {
        QStringList names;
        for (int t : tableColumns)
            names << m_columns[t].name;
        columns.insertColumns = tableColumns;
        columns.insertSql = names.isEmpty()
            ? QStringLiteral("insert into %1 default values").arg(m_provider.writeTable)
            : QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(m_provider.writeTable, names.join(QStringLiteral(", ")),
                       QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    }
    return columns.insertSql;
}

void ApplyWriter::writeChange(DeltaColumns &columns, int index, RowSavepoints savepoints, ApplyResult &result)
{
    const Delta &delta = columns.delta;
    const RowChange &change = delta.changes[index];
    SqlConnection &db = m_connection.db();
    const bool ownSavepoint = savepoints == RowSavepoints::EachRow;
    if (ownSavepoint)
        db.execute(QStringLiteral("SAVEPOINT apply_row"));
    bool wrote = false;     // the row's statement changed the table
    bool running = false;   // the row's statement is with the engine
    try {
        QString sql;
        QVariantList values;
        if (change.kind == ChangeKind::Insert) {
            QList<int> written;
            for (int c = 0; c < delta.columns.size(); ++c) {
                const int t = columns.table[c];
                // Unset values leave the column to its default (booleans 0, the autonumber).
                if (t < 0 || c >= change.newValues.size() || change.newValues[c].isNull())
                    continue;
                checkValue(t, change.newValues[c]);
                written << t;
                values << change.newValues[c];
            }
            sql = insertSql(columns, written);
        } else {
            const Located locator = locatorOf(columns, change);
            if (change.kind == ChangeKind::Modify) {
                QStringList assignments;
                for (int c : changedColumns(columns, change)) {
                    checkValue(columns.table[c], change.newValues.value(c));
                    assignments << m_columns[columns.table[c]].name + QStringLiteral(" = ?");
                    values << change.newValues.value(c);
                }
                if (!assignments.isEmpty()) {
                    sql = QStringLiteral("update %1 set %2 where %3")
                              .arg(m_provider.writeTable, assignments.join(QStringLiteral(", ")),
                                   whereClause(locator.columns));
                }
            } else {
                sql = QStringLiteral("delete from %1 where %2").arg(m_provider.writeTable, whereClause(locator.columns));
            }
            values << locator.values;
        }

        // Where the engine's RETURNING gives the row as stored, the statement hands it back
        // itself rather than a second statement reading it.
        const bool returning = !sql.isEmpty() && change.kind != ChangeKind::Delete && m_returnsWrittenRow
            && !columns.key.isEmpty();
        if (!sql.isEmpty()) {
            running = true;
            qint64 affected;
            if (returning) {
                const RowSet rows = m_connection.query(sql + QStringLiteral(" returning *"), values);
                affected = rows.rows.size();
                if (affected == 1)
                    result.written[index] = rows.rows.first();
            } else {
                affected = m_connection.execute(sql, values);
            }
            running = false;
            wrote = affected > 0;
            if (affected == 0)
                throw RowRefused(kRowNotFound);
            if (affected > 1)
                throw RowRefused(kSeveralRows);
        }
        if (change.kind != ChangeKind::Delete && !returning) {
            Located key = keyOf(columns, valuesAfter(columns, change));
            if (change.kind == ChangeKind::Insert && m_autoIncrement >= 0) {
                const int k = key.columns.indexOf(m_columns[m_autoIncrement].name);
                if (k >= 0 && key.values[k].isNull())
                    key.values[k] = db.lastInsertId();
            }
            if (!key.columns.isEmpty())
                result.written[index] = readRow(columns, key);
        }
        if (ownSavepoint)
            db.execute(QStringLiteral("RELEASE apply_row"));
    } catch (const DataError &error) {
        if (ownSavepoint) {
            db.execute(QStringLiteral("ROLLBACK TO apply_row"));
            db.execute(QStringLiteral("RELEASE apply_row"));
        } else if (!db.inTransaction()) {
            throw;   // the engine ended the transaction: nothing of it stands
        } else if (wrote || running) {
            throw WrittenRowRefused();
        }
        result.written[index] = Row();
        result.refused.append(RefusedRow{index, error.message(), {}});
    }
}

void ApplyWriter::readCurrentValues(const Delta &delta, ApplyResult &result)
{
    if (result.refused.isEmpty())
        return;
    const DeltaColumns columns = columnsOf(delta);
    for (RefusedRow &refused : result.refused) {
        const RowChange &change = delta.changes[refused.change];
        const Located key = keyOf(columns, change.kind == ChangeKind::Insert ? change.newValues : change.oldValues);
        if (key.columns.isEmpty())
            continue;
        try {
            refused.currentValues = readRow(columns, key);
        } catch (const DataError &) {
            // The refusal itself is what the client needs; the current values are a courtesy.
        }
    }
}

Row ApplyWriter::valuesAfter(const DeltaColumns &columns, const RowChange &change) const
{
    if (change.kind != ChangeKind::Modify)
        return change.newValues;
    Row values = change.oldValues;
    values.resize(columns.delta.columns.size());
    for (int c : changedColumns(columns, change))
        values[c] = change.newValues.value(c);
    return values;
}

ApplyWriter::Located ApplyWriter::locatorOf(const DeltaColumns &columns, const RowChange &change) const
{
    const Delta &delta = columns.delta;
    QStringList names;
    switch (m_provider.locate) {
    case LocateMode::NotLocatable:
        throw RowRefused(QStringLiteral("提供者 %1 没有定位字段，记录不能修改或删除").arg(m_provider.name));
    case LocateMode::AllColumns:
        for (const ColumnInfo &column : m_columns) {
            if (!isLarge(column) && locates(column.name))
                names << column.name;
        }
        break;
    case LocateMode::Columns:
    case LocateMode::ColumnsAndChanged:
        for (const QString &name : m_provider.locator) {
            // Computed locator columns of the pick lists are no table columns: nothing to compare.
            if (tableColumn(name) >= 0 && locates(name))
                names << m_columns[tableColumn(name)].name;
        }
        // What the client changed must still hold what it fetched: another client's change of
        // the same values, or of the row the locator now names, refuses the row.
        if (m_provider.locate == LocateMode::ColumnsAndChanged && change.kind == ChangeKind::Modify) {
            for (int c : changedColumns(columns, change)) {
                const QString name = m_columns[columns.table[c]].name;
                if (locates(name) && !names.contains(name, Qt::CaseInsensitive))
                    names << name;
            }
        }
        break;
    }
    if (names.isEmpty())
        throw RowRefused(QStringLiteral("提供者 %1 没有定位字段，记录不能修改或删除").arg(m_provider.name));

    Located located;
    for (const QString &name : names) {
        const qsizetype c = positionOf(delta.columns, name);
        if (c < 0) {
            if (m_provider.locate == LocateMode::AllColumns)
                continue;
            throw RowRefused(QStringLiteral("定位字段 %1 不在提交的数据中").arg(name));
        }
        located.columns << name;
        located.values << change.oldValues.value(c);
    }
    return located;
}

ApplyWriter::Located ApplyWriter::keyOf(const DeltaColumns &columns, const Row &values) const
{
    Located key;
    key.columns = columns.key;
    key.values.reserve(columns.keyPositions.size());
    for (int c : columns.keyPositions)
        key.values << (c < 0 ? QVariant() : values.value(c));
    return key;
}

Row ApplyWriter::readRow(const DeltaColumns &columns, const Located &key)
{
    const RowSet rows = m_connection.query(columns.readSql, key.values);
    return rows.rows.isEmpty() ? Row() : rows.rows.first();
}

int ApplyWriter::tableColumn(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QList<int> ApplyWriter::changedColumns(const DeltaColumns &columns, const RowChange &change) const
{
    const Delta &delta = columns.delta;
    QList<int> result;
    for (int c = 0; c < delta.columns.size(); ++c) {
        if (columns.table[c] < 0)
            continue;
        const bool changed = change.changed.size() == delta.columns.size()
            ? change.changed[c]
            : change.oldValues.value(c) != change.newValues.value(c);
        if (changed)
            result << c;
    }
    return result;
}

// A column clients read as null holds no value the client could have fetched: it never
// finds a row.
bool ApplyWriter::locates(const QString &column) const
{
    return !hiddenFromClients(m_provider.writeTable, column);
}

void ApplyWriter::checkValue(int tableColumn, const QVariant &value) const
{
    const QString problem = columnValueProblem(m_columns[tableColumn], value);
    if (!problem.isEmpty())
        throw RowRefused(problem);
}

} // namespace lm::server
