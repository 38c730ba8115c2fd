/*
 * Holds a query result in memory and moves a cursor over it. Fields are built from the server's
 * columns plus fields added in code, rows become records, and a view over an order of record
 * indices decides what a position means. Opening runs open or loadRowSet, then openWith, which
 * calls buildFields and loadRows. A server cursor is kept for later packets and released on close,
 * refresh, emptying or failure. The state value, the edit buffer and the calc or read row pointers
 * decide where field values are read and written. Attached data sources hear each change through
 * the notify methods, which can be suspended in nested pairs.
 */
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSetScopes.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/FieldValue.h"

namespace lm {

// Both text orders use the Chinese locale for China; the body then makes the second one
// case-insensitive.
ClientDataSet::ClientDataSet(QObject *parent)
    : QObject(parent), m_textOrder(QLocale(QLocale::Chinese, QLocale::China)),
      m_textOrderNoCase(QLocale(QLocale::Chinese, QLocale::China))
{
    m_textOrderNoCase.setCaseSensitivity(Qt::CaseInsensitive);
}

// Iterates over a copy so the loop stays valid if a source removes itself from m_sources.
ClientDataSet::~ClientDataSet()
{
    const QList<DataSource *> sources = m_sources;
    for (DataSource *source : sources)
        source->dataSetDestroyed();
}

// Serves as the subject of error messages and quotes the name when one is set.
QString ClientDataSet::label() const
{
    return name().isEmpty() ? QStringLiteral("数据集") : QStringLiteral("数据集'%1'").arg(name());
}

// ---- Fields

Field *ClientDataSet::addField(const FieldDef &def)
{
    // A name already present, compared without case, returns the existing field unchanged, even
    // when def differs.
    if (Field *existing = findField(def.name))
        return existing;
    // An open dataset is closed first, because its loaded rows were sized to the old field count.
    if (isActive())
        close();
    m_persistentFields.push_back(std::unique_ptr<Field>(new Field(this, def, true)));
    Field *field = m_persistentFields.back().get();
    // The new persistent field goes after every current field, dynamic ones included; the next
    // buildFields reorders it.
    field->m_index = int(m_fields.size());
    m_fields.push_back(field);
    return field;
}

Field *ClientDataSet::field(int index) const
{
    // An out-of-range index throws DataError, whereas findField returns null for a missing name.
    if (index < 0 || index >= fieldCount())
        throw DataError(QStringLiteral("%1没有第%2个字段").arg(label()).arg(index));
    return m_fields[size_t(index)];
}

QList<Field *> ClientDataSet::fields() const
{
    return QList<Field *>(m_fields.begin(), m_fields.end());
}

Field *ClientDataSet::findField(const QString &name) const
{
    // Linear, case-insensitive search where the first match wins and no match gives nullptr.
    for (Field *field : m_fields)
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

Field *ClientDataSet::fieldByName(const QString &name) const
{
    if (Field *field = findField(name))
        return field;
    throw DataError(QStringLiteral("%1中没有字段'%2'").arg(label(), name));
}

// Server columns take slots 0..n-1 in their own order, which loadRows relies on. Each column is
// matched first to an unused persistent field of the same name, then to a dynamic field of the
// previous result, and otherwise gets a new dynamic field. Persistent fields that no column
// claimed follow the columns. Example: columns ID, NAME with persistent fields Total and name give
// ID, name, Total. Previous dynamic fields not reused are destroyed when previous goes out of
// scope.
void ClientDataSet::buildFields(const QList<ColumnInfo> &columns)
{
    std::vector<std::unique_ptr<Field>> previous = std::move(m_dynamicFields);
    m_dynamicFields.clear();
    m_fields.clear();
    std::vector<bool> used(m_persistentFields.size(), false);
    auto claim = [&](const QString &name) -> Field * {
        for (size_t i = 0; i < m_persistentFields.size(); ++i) {
            if (!used[i] && m_persistentFields[i]->fieldName().compare(name, Qt::CaseInsensitive) == 0) {
                used[i] = true;
                return m_persistentFields[i].get();
            }
        }
        return nullptr;
    };
    for (const ColumnInfo &column : columns) {
        Field *field = claim(column.name);
        if (field) {
            // A persistent field keeps its own type and size and takes the column's only when they
            // were left Unknown or 0.
            if (field->m_definedType == FieldType::Unknown)
                field->m_def.type = column.type;
            if (field->m_def.size == 0)
                field->m_def.size = column.size;
        } else {
            // A column seen before keeps its field, so that pointers to it stay good across a
            // refresh of the same query.
            auto same = std::find_if(previous.begin(), previous.end(), [&](const auto &f) {
                // Entries already moved out are null, so a second column with the same name gets a
                // new field.
                return f && f->fieldName().compare(column.name, Qt::CaseInsensitive) == 0;
            });
            if (same != previous.end()) {
                m_dynamicFields.push_back(std::move(*same));
                field = m_dynamicFields.back().get();
                field->m_def.type = column.type;
                field->m_def.size = column.size;
            } else {
                FieldDef def;
                def.name = column.name;
                def.type = column.type;
                def.size = column.size;
                m_dynamicFields.push_back(std::unique_ptr<Field>(new Field(this, def, false)));
                field = m_dynamicFields.back().get();
            }
        }
        field->m_index = int(m_fields.size());
        m_fields.push_back(field);
    }
    for (size_t i = 0; i < m_persistentFields.size(); ++i) {
        if (used[i])
            continue;
        Field *field = m_persistentFields[i].get();
        field->m_index = int(m_fields.size());
        m_fields.push_back(field);
    }
}

// Persistent fields are renumbered from 0 before the dynamic ones are destroyed, so on return
// m_fields holds no destroyed pointer.
void ClientDataSet::dropDynamicFields()
{
    m_fields.clear();
    for (const auto &field : m_persistentFields) {
        field->m_index = int(m_fields.size());
        m_fields.push_back(field.get());
    }
    m_dynamicFields.clear();
}

// ---- Opening and closing

// Values straight from the server are nearly always in their kept form already; converting
// only the others keeps opening a large result cheap.
void ClientDataSet::loadRows(QList<Row> &&rows, int serverColumns)
{
    // Types are read once, only for the server columns, which buildFields placed in the first
    // serverColumns slots.
    std::vector<FieldType> types;
    for (int i = 0; i < serverColumns; ++i)
        types.push_back(m_fields[size_t(i)]->dataType());
    const int width = fieldCount();
    // first is the current record count, so a later packet is appended after the existing records.
    // Only the new records get order entries and calculations.
    const size_t first = m_records.size();
    m_records.reserve(first + size_t(rows.size()));
    for (Row &row : rows) {
        Record record;
        record.values = std::move(row);
        // A server row is padded with nulls or cut to the column count, converted, and then
        // widened to all fields, leaving the calculated and extra slots null.
        record.values.resize(serverColumns);
        for (int i = 0; i < serverColumns; ++i) {
            const QVariant &value = record.values.at(i);
            if (value.isValid() && !fieldvalue::isKept(types[size_t(i)], value))
                record.values[i] = fieldvalue::toStored(types[size_t(i)], value);
        }
        record.values.resize(width);
        m_records.push_back(std::move(record));
    }
    rows.clear();
    for (size_t i = first; i < m_records.size(); ++i)
        m_order.push_back(int(i));
    if (hasCalculations())
        for (size_t i = first; i < m_records.size(); ++i)
            calculate(m_records[i].values);
}

// Replaces the rows and fields with a new result; leaves the dataset closed and empty when the
// rows cannot be read.
void ClientDataSet::openWith(RowSet &&rows)
{
    m_records.clear();
    m_order.clear();
    m_view.clear();
    m_buffer.clear();
    m_changeCount = 0;
    m_changeSeq = 0;
    m_modified = false;
    m_insertPos = -1;
    m_lastApplyErrors.clear();
    m_cursor = 0;
    // These describe the incoming packet and are taken before its rows are moved into loadRows.
    m_rowsRead = rows.rows.size();
    m_lastRowRead = rows.rows.isEmpty() ? Row() : rows.rows.constLast();
    buildFields(rows.columns);
    try {
        for (Field *field : m_fields)
            if (field->dataType() == FieldType::Unknown && field->kind() != FieldKind::Data)
                throw DataError(QStringLiteral("字段'%1'没有数据类型").arg(field->fieldName()));
        // Browse is entered before the field setup callback and loadRows run, and loadRows may
        // calculate fields.
        m_state = DataSetState::Browse;
        if (m_fieldSetup)
            m_fieldSetup(*this);
        loadRows(std::move(rows.rows), int(rows.columns.size()));
        rebuildView(-1);
    } catch (...) {
        m_state = DataSetState::Inactive;
        m_records.clear();
        m_order.clear();
        m_view.clear();
        dropDynamicFields();
        throw;
    }
    ++m_generation;
    // The cursor starts on the first row. bof is always true after opening, and eof is true only
    // when there are no rows.
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
}

// The rows of the first packet, and the cursor for the rest; a failure gives the cursor back.
void ClientDataSet::openPacket(remote::FetchPacket &&packet)
{
    // openWith resets m_cursor to 0, so the packet's cursor is stored only afterwards. On failure
    // it is stored just long enough for releaseCursor to let it go.
    try {
        openWith(std::move(packet.rows));
    } catch (...) {
        m_cursor = packet.cursor;
        releaseCursor();
        throw;
    }
    m_cursor = packet.cursor;
}

void ClientDataSet::open()
{
    // Does nothing when already open. afterScroll fires only when there is a first row to land on.
    if (isActive())
        return;
    if (m_events.beforeOpen)
        m_events.beforeOpen(*this);
    openPacket(fetchFirst());
    notifyDataSet();
    notifyState();
    if (m_events.afterOpen)
        m_events.afterOpen(*this);
    if (!isEmpty() && m_events.afterScroll)
        m_events.afterScroll(*this);
}

void ClientDataSet::loadRowSet(RowSet rows)
{
    // Takes rows from the caller instead of the server, closing any current result first; m_cursor
    // stays 0.
    close();
    if (m_events.beforeOpen)
        m_events.beforeOpen(*this);
    openWith(std::move(rows));
    notifyDataSet();
    notifyState();
    if (m_events.afterOpen)
        m_events.afterOpen(*this);
    if (!isEmpty() && m_events.afterScroll)
        m_events.afterScroll(*this);
}

void ClientDataSet::createDataSet()
{
    close();
    // Every persistent field, data fields included, must have a type, because an empty RowSet has
    // no columns to take one from.
    for (const auto &field : m_persistentFields)
        if (field->dataType() == FieldType::Unknown)
            throw DataError(QStringLiteral("字段'%1'没有数据类型").arg(field->fieldName()));
    loadRowSet(RowSet());
}

void ClientDataSet::close()
{
    // Does nothing when already closed. Memory is returned with shrink_to_fit. Dynamic fields are
    // dropped only after the sources are notified, and before afterClose.
    if (!isActive())
        return;
    if (m_events.beforeClose)
        m_events.beforeClose(*this);
    releaseCursor();
    m_state = DataSetState::Inactive;
    m_records.clear();
    m_records.shrink_to_fit();
    m_order.clear();
    m_order.shrink_to_fit();
    m_view.clear();
    m_view.shrink_to_fit();
    m_buffer.clear();
    m_pos = -1;
    m_insertPos = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_changeCount = 0;
    m_lastApplyErrors.clear();
    ++m_generation;
    notifyDataSet();
    notifyState();
    dropDynamicFields();
    if (m_events.afterClose)
        m_events.afterClose(*this);
}

void ClientDataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    // Refresh needs an open dataset in browse mode with no unapplied changes.
    if (m_changeCount > 0)
        throw DataError(QStringLiteral("%1有未提交的修改，不能刷新").arg(label()));
    if (m_events.beforeRefresh)
        m_events.beforeRefresh(*this);
    const int position = m_pos;
    // Fetched before anything is let go: when it fails, the rows and their cursor stay.
    remote::FetchPacket packet = fetchFirst();
    releaseCursor();
    try {
        openPacket(std::move(packet));
    } catch (...) {
        notifyDataSet();
        notifyState();
        throw;
    }
    // Fetches far enough to reach the old position, then clamps it. A cursor at index 120 over a
    // new result of 80 rows ends at 79.
    fetchUntil(position + 1);
    if (!m_view.empty()) {
        m_pos = std::clamp(position, 0, int(m_view.size()) - 1);
        m_bof = m_eof = false;
    }
    notifyDataSet();
    if (m_events.afterRefresh)
        m_events.afterRefresh(*this);
}

void ClientDataSet::emptyDataSet()
{
    // Drops every row locally and abandons any edit and the server cursor; the fields and the open
    // state stay. A state notification goes out only if an edit was abandoned.
    checkActive();
    releaseCursor();
    const bool wasEditing = isEditing();
    leaveEditState();
    m_records.clear();
    m_order.clear();
    m_view.clear();
    m_changeCount = 0;
    m_pos = -1;
    m_bof = m_eof = true;
    notifyDataSet();
    if (wasEditing)
        notifyState();
}

qint64 ClientDataSet::execute()
{
    // Runs the command on the server without opening the dataset. It needs a service and a
    // provider, sends the module, provider, command text and parameters, and returns the count the
    // service reports.
    if (!m_service)
        throw DataError(QStringLiteral("%1没有连接到服务器").arg(label()));
    if (m_provider.isEmpty())
        throw DataError(QStringLiteral("%1没有设置提供者").arg(label()));
    if (m_events.beforeExecute)
        m_events.beforeExecute(*this);
    remote::ExecuteRequest request;
    request.module = m_module;
    request.provider = m_provider;
    request.commandText = m_commandText;
    request.params = m_params;
    const qint64 rows = m_service->execute(request);
    if (m_events.afterExecute)
        m_events.afterExecute(*this);
    return rows;
}

// ---- Values

const QVariant &ClientDataSet::activeValue(int slot) const
{
    // A static null, so a reference can still be returned when no row or slot exists.
    static const QVariant null;
    const Row *row = nullptr;
    // Priority is the row under calculation, then the row being read, then the edit buffer, then
    // the current record, so formulas read the row they work on.
    if (m_calcRow)
        row = m_calcRow;
    else if (m_readRow)
        row = m_readRow;
    else if (isEditing())
        row = &m_buffer;
    else if (const int record = currentRecord(); record >= 0)
        row = &m_records[size_t(record)].values;
    if (!row || slot < 0 || slot >= row->size())
        return null;
    return row->at(slot);
}

QVariant ClientDataSet::originalValue(int slot) const
{
    // Inserted rows have no original values. For a record never changed, original is empty and its
    // current values serve as the original.
    if (m_state == DataSetState::Insert && !m_calcRow && !m_readRow)
        return {};
    const int record = currentRecord();
    if (record < 0 || slot < 0)
        return {};
    const Record &r = m_records[size_t(record)];
    if (r.status == RecordStatus::Inserted)
        return {};
    const Row &row = r.original.isEmpty() ? r.values : r.original;
    return slot < row.size() ? row.at(slot) : QVariant();
}

void ClientDataSet::setFieldValue(Field &field, const QVariant &stored)
{
    checkActive();
    const int slot = field.index();
    // During calculation, only non-data fields may be set. The value goes straight into the row
    // under calculation without events or notification.
    if (m_state == DataSetState::CalcFields) {
        if (field.kind() == FieldKind::Data)
            throw DataError(QStringLiteral("字段'%1'不能修改").arg(field.displayLabel()));
        (*m_calcRow)[slot] = stored;
        return;
    }
    if (field.kind() == FieldKind::Calculated || field.isReadOnly())
        throw DataError(QStringLiteral("字段'%1'不能修改").arg(field.displayLabel()));
    if (!isEditing() || m_readRow)
        throw DataError(QStringLiteral("%1不在编辑或插入状态").arg(label()));
    // onValidate sees the public form before anything is stored, so a throw from it leaves the
    // buffer unchanged.
    if (field.events().onValidate)
        field.events().onValidate(field, fieldvalue::toPublic(field.dataType(), stored));
    m_buffer[slot] = stored;
    m_modified = true;
    // Calculations rerun on the buffer before onChange, so handlers read updated calculated
    // values.
    if (hasCalculations())
        calculate(m_buffer);
    if (field.events().onChange)
        field.events().onChange(field);
    notifyField(&field);
}

Row ClientDataSet::newRow() const
{
    Row row;
    row.resize(fieldCount());
    return row;
}

bool ClientDataSet::hasCalculations() const
{
    // Returns true when there is an onCalcFields handler or any non-data field with a formula.
    if (m_events.onCalcFields)
        return true;
    for (Field *field : m_fields)
        if (field->kind() != FieldKind::Data && field->m_def.formula)
            return true;
    return false;
}

void ClientDataSet::calculate(Row &row)
{
    // StateScope switches to CalcFields with row as the calc row, so activeValue reads this row
    // and setFieldValue writes into it. Calculated fields are cleared first so no formula reads a
    // stale value. Formulas then run in field order, so a formula can use the results of earlier
    // ones, and onCalcFields runs last and may overwrite them.
    StateScope scope(*this, DataSetState::CalcFields, &row, nullptr);
    for (Field *field : m_fields)
        if (field->kind() == FieldKind::Calculated)
            row[field->index()] = QVariant();
    for (Field *field : m_fields)
        if (field->kind() != FieldKind::Data && field->m_def.formula)
            row[field->index()] = fieldvalue::toStored(field->dataType(), field->m_def.formula(*this));
    if (m_events.onCalcFields)
        m_events.onCalcFields(*this);
}

void ClientDataSet::recalculate()
{
    if (!isActive() || !hasCalculations())
        return;
    // Only live records are recalculated, plus the buffer while editing.
    for (Record &record : m_records)
        if (isLive(record))
            calculate(record.values);
    if (isEditing())
        calculate(m_buffer);
    notifyDataSet();
}

// ---- Checks

void ClientDataSet::checkActive() const
{
    if (!isActive())
        throw DataError(QStringLiteral("%1没有打开").arg(label()));
}

void ClientDataSet::checkCanModify() const
{
    if (m_readOnly)
        throw DataError(QStringLiteral("%1是只读的，不能修改").arg(label()));
}

void ClientDataSet::checkRequired() const
{
    // Only data fields count, and an invalid QVariant in the buffer is taken as no value.
    for (Field *field : m_fields)
        if (field->kind() == FieldKind::Data && field->isRequired() && !m_buffer.at(field->index()).isValid())
            throw DataError(QStringLiteral("'%1'字段必须有值").arg(field->displayLabel()));
}

// ---- Data sources

void ClientDataSet::attach(DataSource *source)
{
    // A source is kept once, however often it attaches.
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void ClientDataSet::detach(DataSource *source)
{
    m_sources.removeAll(source);
}

bool ClientDataSet::notifying() const
{
    return m_disableCount == 0 && !m_sources.isEmpty();
}

void ClientDataSet::disableControls()
{
    // Calls nest. Only the first call remembers the state, and only the matching last
    // enableControls sends the delayed notifications. Extra enable calls at zero are ignored.
    if (m_disableCount++ == 0)
        m_stateWhenDisabled = m_state;
}

void ClientDataSet::enableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    // The last enable always sends a dataset notification. It sends a state notification only when
    // the state differs from when controls were first disabled.
    notifyDataSet();
    if (m_state != m_stateWhenDisabled)
        notifyState();
}

void ClientDataSet::notifyState()
{
    // Each notify method loops over a copy of m_sources so a source may attach or detach during
    // its callback. Nothing is sent while controls are disabled or no source is attached.
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->stateNotification();
}

void ClientDataSet::notifyField(Field *field)
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->fieldNotification(field, currentDisplayRow());
}

void ClientDataSet::notifyRecord()
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->recordNotification(currentDisplayRow());
}

void ClientDataSet::notifyScroll()
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->scrollNotification();
}

void ClientDataSet::notifyDataSet()
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->dataSetNotification();
}

void ClientDataSet::notifyRowInserted(int row)
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->rowInsertedNotification(row);
}

void ClientDataSet::notifyRowRemoved(int row)
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->rowRemovedNotification(row);
}

void ClientDataSet::notifyRowMoved(int from, int to)
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->rowMovedNotification(from, to);
}

void ClientDataSet::notifyRowsAppended(int first, int last)
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->rowsAppendedNotification(first, last);
}

void ClientDataSet::notifyUpdateData()
{
    if (notifying())
        for (DataSource *source : QList<DataSource *>(m_sources))
            source->updateDataNotification();
}

} // namespace lm
