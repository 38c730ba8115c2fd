/*
 * Shows the dataset behind a DataSource as a flat Qt table. It turns each of the source's signals
 * into the matching model notification, and keeps m_rowCount and m_columns as snapshots that
 * resets refresh. Cells are read through ClientDataSet::readDisplayRow. While an insert, remove or
 * move notification is in flight, m_pending maps the view's old row numbers onto the dataset's new
 * ones. Edits move the dataset cursor to the row and then write through the source.
 */
#include "platform/widgets/DataSetModel.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/Guard.h"

#include <exception>

namespace lm::widgets {

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSource(DataSource *source)
{
    // Returning early avoids a needless reset and stops the same source being connected twice.
    if (source == m_source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &DataSource::dataSetChanged, this, &DataSetModel::resetFromDataSet);
        connect(m_source, &DataSource::rowInserted, this, &DataSetModel::onRowInserted);
        connect(m_source, &DataSource::rowRemoved, this, &DataSetModel::onRowRemoved);
        connect(m_source, &DataSource::rowMoved, this, &DataSetModel::onRowMoved);
        connect(m_source, &DataSource::rowsAppended, this, &DataSetModel::onRowsAppended);
        connect(m_source, &DataSource::rowChanged, this, &DataSetModel::onRowChanged);
        connect(m_source, &DataSource::scrolled, this, &DataSetModel::onCurrentChanged);
        connect(m_source, &DataSource::dataChanged, this, [this](Field *field) {
            if (!field)
                onCurrentChanged();
        });
        connect(m_source, &QObject::destroyed, this, [this] {
            // The pointer is cleared first, so the reset finds no dataset and empties the model.
            m_source = nullptr;
            resetFromDataSet();
        });
    }
    resetFromDataSet();
}

ClientDataSet *DataSetModel::dataSet() const
{
    // A disabled source hides its dataset: the model shows no rows and no columns, as if no source
    // were set.
    return (m_source && m_source->isEnabled()) ? m_source->dataSet() : nullptr;
}

void DataSetModel::setColumnFields(const QStringList &names)
{
    m_columnNames = names;
    resetFromDataSet();
}

void DataSetModel::reload()
{
    resetFromDataSet();
}

QList<Field *> DataSetModel::shownFields() const
{
    QList<Field *> fields;
    ClientDataSet *ds = dataSet();
    if (!ds || !ds->isActive())
        return fields;
    // Without names, the visible fields are shown in dataset order; with names, the fields found
    // are shown in the order given, and unknown names are skipped.
    if (m_columnNames.isEmpty()) {
        for (Field *field : ds->fields())
            if (field->isVisible())
                fields.append(field);
    } else {
        for (const QString &name : m_columnNames)
            if (Field *field = ds->findField(name))
                fields.append(field);
    }
    return fields;
}

void DataSetModel::resetFromDataSet()
{
    beginResetModel();
    m_columns = shownFields();
    ClientDataSet *ds = dataSet();
    // The count is a snapshot. After this only the row signals adjust it, so any other change to
    // the set of rows needs a reset.
    m_rowCount = (ds && ds->isActive()) ? ds->displayRowCount() : 0;
    endResetModel();
    // Reported after every reset, since a reset drops whatever index the view held for the current
    // row.
    emit currentRowChanged(currentRow());
}

Field *DataSetModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns.at(column) : nullptr;
}

int DataSetModel::columnOf(const QString &fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i)->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetModel::currentRow() const
{
    ClientDataSet *ds = dataSet();
    return ds ? ds->currentDisplayRow() : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    ClientDataSet *ds = dataSet();
    if (!ds || row == ds->currentDisplayRow())
        return;
    // A null bookmark leaves the cursor where it is.
    const Bookmark target = ds->displayRowBookmark(row);
    if (!target.isNull())
        ds->gotoBookmark(target);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    Field *field = fieldAt(index.column());
    ClientDataSet *ds = dataSet();
    // Rows past the cached count return nothing, and during a pending removal dataSetRow maps the
    // removed row to -1.
    const int row = index.isValid() && index.row() < m_rowCount ? dataSetRow(index.row()) : -1;
    if (!field || !ds || row < 0)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(field->alignment());
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole)
        return {};
    QVariant result;
    // A failing OnGetText must not unwind through the view: the cell stays empty.
    try {
        // The field getters run only inside the callback handed to readDisplayRow for this row:
        // DisplayRole gives displayText, EditRole text, UserRole the raw value.
        ds->readDisplayRow(row, [&] {
            if (role == Qt::DisplayRole)
                result = field->displayText();
            else if (role == Qt::EditRole)
                result = field->text();
            else
                result = field->value();
        });
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(field->fieldName()), e.what());
    }
    return result;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        Field *field = fieldAt(section);
        if (!field)
            return {};
        if (role == Qt::DisplayRole)
            return field->displayLabel();
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // Editability is worked out on every call from the current state, so no flags are stored per
    // cell.
    return canEdit(index.column()) ? flags | Qt::ItemIsEditable : flags;
}

void DataSetModel::setEditable(bool editable)
{
    if (editable == m_editable)
        return;
    m_editable = editable;
    // Emitted over the whole grid, because every cell's editable flag may have flipped; an empty
    // grid emits nothing.
    if (m_rowCount > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rowCount - 1, int(m_columns.size()) - 1));
}

void DataSetModel::setColumnReadOnly(const QString &fieldName, bool readOnly)
{
    // Names are stored in upper case so that lookups ignore case; removing first keeps at most one
    // entry per name.
    const QString key = fieldName.toUpper();
    m_readOnlyColumns.removeAll(key);
    if (readOnly)
        m_readOnlyColumns.append(key);
}

bool DataSetModel::isColumnReadOnly(const QString &fieldName) const
{
    return m_readOnlyColumns.contains(fieldName.toUpper());
}

bool DataSetModel::canEdit(int column) const
{
    const Field *field = fieldAt(column);
    const ClientDataSet *ds = dataSet();
    if (!m_editable || !field || !ds || !ds->isActive() || ds->isReadOnly() || field->isReadOnly()
        || isColumnReadOnly(field->fieldName()))
        return false;
    // Calculated fields are never editable, even when every other check passes.
    return field->kind() != FieldKind::Calculated;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !canEdit(index.column()))
        return false;
    Field *field = fieldAt(index.column());
    ClientDataSet *ds = dataSet();
    return guard([&] {
        setCurrentRow(index.row());
        // Moving the cursor can be refused; the edit is then abandoned rather than written to the
        // wrong row.
        if (ds->currentDisplayRow() != index.row())
            return;
        const QString text = value.toString();
        // Leaving a cell unchanged is no edit: the row stays as it was.
        if (text == field->text() && !ds->isEditing())
            return;
        // Text is written only once edit() succeeds; when it returns false the value is dropped.
        if (m_source && m_source->edit())
            field->setText(text);
    });
}

void DataSetModel::onRowInserted(int row)
{
    // Set before beginInsertRows because the view may read cells during that call, while it still
    // counts the old rows. Example: insert at 2, and view row 2 reads dataset row 3, the former
    // row 2.
    m_pending = {Pending::Inserted, row, row};
    beginInsertRows(QModelIndex(), row, row);
    m_pending = {};
    ++m_rowCount;
    endInsertRows();
}

void DataSetModel::onRowRemoved(int row)
{
    m_pending = {Pending::Removed, row, row};
    beginRemoveRows(QModelIndex(), row, row);
    m_pending = {};
    --m_rowCount;
    endRemoveRows();
}

void DataSetModel::onRowMoved(int from, int to)
{
    m_pending = {Pending::Moved, from, to};
    // Qt's destination is the row before which the moved row lands, in the old numbering, so a
    // move downward adds one: moving row 1 to 3 passes 4.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    m_pending = {};
    endMoveRows();
}

void DataSetModel::onRowsAppended(int first, int last)
{
    // No m_pending is needed here, because the rows already shown keep their indices.
    beginInsertRows(QModelIndex(), first, last);
    m_rowCount += last - first + 1;
    endInsertRows();
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    const ClientDataSet *ds = dataSet();
    // Fetching is held back while the dataset is editing, and fetching on a child index is
    // refused.
    return !parent.isValid() && ds && ds->hasMoreRows() && !ds->isEditing();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (ClientDataSet *ds = dataSet(); ds && canFetchMore(parent))
        guard([ds] { ds->fetchMoreRows(); });
}

int DataSetModel::dataSetRow(int row) const
{
    switch (m_pending.kind) {
    case Pending::None:
        return row;
    case Pending::Inserted:
        return row < m_pending.from ? row : row + 1;
    case Pending::Removed:
        // Example, removing row 2: view rows 0 and 1 stay the same, row 2 maps to -1 because it is
        // gone, and row 3 reads dataset row 2.
        return row < m_pending.from ? row : (row == m_pending.from ? -1 : row - 1);
    case Pending::Moved: {
        if (row == m_pending.from)
            return m_pending.to;
        const int without = row > m_pending.from ? row - 1 : row;
        // Example, moving row 1 to 3 in [a,b,c,d,e] gives [a,c,d,b,e]: view row 1 reads 3 (b), row
        // 2 reads 1 (c), row 3 reads 2 (d), and row 4 reads 4 (e).
        return without >= m_pending.to ? without + 1 : without;
    }
    }
    return row;
}

void DataSetModel::onRowChanged(int row)
{
    // Rows outside the cached count, and models with no columns, emit nothing.
    if (row >= 0 && row < m_rowCount && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void DataSetModel::onCurrentChanged()
{
    // Reached both from scrolled and from a dataChanged carrying a null field, which is a change
    // to the whole record.
    emit currentRowChanged(currentRow());
}

} // namespace lm::widgets
