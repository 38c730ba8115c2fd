// The change log: applying it to the server, reconciling refused rows, undoing changes.
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/Errors.h"
#include "platform/dataset/FieldValue.h"

#include <algorithm>

namespace lm {

namespace {

// A value the server sent in kept form; a value no field type accepts stays as sent rather
// than stopping a merge half-way.
QVariant serverValue(FieldType type, const QVariant &value)
{
    try {
        return fieldvalue::toStored(type, value);
    } catch (const DataError &) {
        return value;
    }
}

} // namespace

UpdateStatus ClientDataSet::updateStatus() const
{
    // A row still being inserted has no record yet, so it reports Inserted without a bookmark
    // lookup.
    if (m_state == DataSetState::Insert)
        return UpdateStatus::Inserted;
    return updateStatus(bookmark());
}

UpdateStatus ClientDataSet::updateStatus(const Bookmark &bookmark) const
{
    // A null bookmark, one from another generation or one past the records reports Unmodified
    // rather than throwing.
    if (!isActive() || bookmark.isNull() || bookmark.generation != m_generation
        || bookmark.record >= int(m_records.size()))
        return UpdateStatus::Unmodified;
    switch (m_records[size_t(bookmark.record)].status) {
    case RecordStatus::Modified: return UpdateStatus::Modified;
    case RecordStatus::Inserted: return UpdateStatus::Inserted;
    case RecordStatus::Deleted: return UpdateStatus::Deleted;
    default: return UpdateStatus::Unmodified;
    }
}

void ClientDataSet::logDelete(int index)
{
    Record &record = m_records[size_t(index)];
    // An Inserted record never reached the server, so its change is taken back and it is
    // discarded; a Modified record already holds its original and count and keeps its changeSeq;
    // an Unmodified one is logged afresh, or discarded outright when changes are not logged;
    // Deleted or Discarded records are left alone.
    switch (record.status) {
    case RecordStatus::Inserted:
        --m_changeCount;
        record.status = RecordStatus::Discarded;
        break;
    case RecordStatus::Modified:
        record.status = RecordStatus::Deleted; // sent with the values as fetched
        break;
    case RecordStatus::Unmodified:
        if (!m_logChanges) {
            record.status = RecordStatus::Discarded;
            break;
        }
        record.original = record.values;
        record.status = RecordStatus::Deleted;
        record.changeSeq = ++m_changeSeq;
        ++m_changeCount;
        break;
    default:
        return;
    }
    record.values.clear();
    // Only discarded records leave m_order; a Deleted one keeps its place so revert can bring it
    // back where it was.
    if (record.status == RecordStatus::Discarded) {
        record.original.clear();
        m_order.erase(std::find(m_order.begin(), m_order.end(), index));
    }
}

void ClientDataSet::revert(int index)
{
    Record &record = m_records[size_t(index)];
    // An insert is discarded, a modify or delete gets its original values back with calculations
    // redone. m_changeCount drops once per record actually reverted; other statuses return before
    // the count. Discarded inserts stay in m_order until dropDiscarded.
    switch (record.status) {
    case RecordStatus::Inserted:
        record.status = RecordStatus::Discarded;
        record.values.clear();
        break;
    case RecordStatus::Modified:
    case RecordStatus::Deleted:
        record.values = std::move(record.original);
        record.original.clear();
        record.status = RecordStatus::Unmodified;
        if (hasCalculations())
            calculate(record.values);
        break;
    default:
        return;
    }
    --m_changeCount;
}

void ClientDataSet::dropDiscarded()
{
    // Removes discarded records from m_order only; m_records keeps them, so record indexes and
    // bookmarks into it stay valid.
    std::erase_if(m_order, [this](int index) { return m_records[size_t(index)].status == RecordStatus::Discarded; });
}

void ClientDataSet::cancelUpdates()
{
    checkActive();
    // Any edit is cancelled first so no buffer survives the revert; the current record is
    // remembered so rebuildView can keep the cursor on it.
    cancel();
    const int keep = currentRecord();
    for (size_t i = 0; i < m_records.size(); ++i)
        revert(int(i));
    dropDiscarded();
    rebuildView(keep);
    notifyDataSet();
}

void ClientDataSet::revertRecord()
{
    checkActive();
    cancel();
    const int index = currentRecord();
    // No current row means nothing to revert.
    if (index < 0)
        return;
    revert(index);
    dropDiscarded();
    rebuildView(index);
    notifyDataSet();
}

void ClientDataSet::revertRecord(const Bookmark &bookmark)
{
    checkActive();
    // The bookmark is checked before cancel, so a bad one throws without losing an edit in
    // progress.
    if (bookmark.isNull() || bookmark.generation != m_generation || bookmark.record >= int(m_records.size()))
        throw DataError(QStringLiteral("%1中找不到要恢复的记录").arg(label()));
    cancel();
    const int keep = currentRecord();
    revert(bookmark.record);
    dropDiscarded();
    rebuildView(keep);
    notifyDataSet();
}

void ClientDataSet::mergeChangeLog()
{
    checkActive();
    // A pending edit goes into the log first. Then every change counts as accepted without any
    // call to the server: deletes are discarded, inserts and modifies become Unmodified, and all
    // originals are dropped.
    checkBrowseMode();
    for (Record &record : m_records) {
        if (record.status == RecordStatus::Deleted) {
            record.status = RecordStatus::Discarded;
            record.values.clear();
        } else if (record.status == RecordStatus::Inserted || record.status == RecordStatus::Modified) {
            record.status = RecordStatus::Unmodified;
        }
        record.original.clear();
    }
    m_changeCount = 0;
    dropDiscarded();
}

QStringList ClientDataSet::dataFieldNames() const
{
    QStringList names;
    // Data fields in m_fields order; delta.columns, wireRow and the changed flags all follow this
    // order, so position i means the same column in each.
    for (Field *field : m_fields)
        if (field->kind() == FieldKind::Data)
            names.append(field->fieldName());
    return names;
}

Row ClientDataSet::wireRow(const Row &row) const
{
    Row wire;
    for (Field *field : m_fields)
        if (field->kind() == FieldKind::Data)
            wire.append(fieldvalue::toWire(field->dataType(), row.at(field->index())));
    return wire;
}

std::vector<Field *> ClientDataSet::dataFieldsOf(const QStringList &columns) const
{
    std::vector<Field *> fields;
    fields.reserve(size_t(columns.size()));
    // For each name the matching Data field, or nullptr for unknown or non-Data columns, so
    // takeServerRow skips them while positions stay aligned with the values.
    for (const QString &column : columns) {
        Field *field = findField(column);
        fields.push_back(field && field->kind() == FieldKind::Data ? field : nullptr);
    }
    return fields;
}

void ClientDataSet::takeServerRow(Row &target, const std::vector<Field *> &fields, const Row &values)
{
    // Stops at the shorter of the two lists; a server row with fewer values leaves the remaining
    // fields as they are.
    for (size_t i = 0; i < fields.size() && qsizetype(i) < values.size(); ++i)
        if (Field *field = fields[i])
            target[field->index()] = serverValue(field->dataType(), values.at(qsizetype(i)));
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    checkActive();
    checkBrowseMode();
    m_lastApplyErrors.clear();
    // With nothing logged it returns 0 before a service is needed; otherwise the result is how
    // many changes the server refused.
    if (m_changeCount == 0)
        return 0;
    if (!m_service)
        throw DataError(QStringLiteral("%1没有连接到服务器").arg(label()));
    const remote::Delta delta = pendingChanges(maxErrors);
    const remote::ApplyResult result = m_service->apply(delta);
    // An answer that neither committed nor refused anything is an error; one that refused rows
    // without committing still goes through takeApplyResult so OnReconcileError sees them.
    if (!result.committed && result.refused.isEmpty())
        throw DataError(QStringLiteral("%1的修改没有保存到服务器").arg(label()));
    return takeApplyResult(delta, result);
}

// Deletes go first, then changes, then new rows: a key a delete frees is free before a change
// or a new row takes it. Deletes and new rows go in the order they were made; changes go in the
// rows' order, so lines renumbered from the top after one was deleted each take a number the
// line before them has already left (line 3 becomes 2 only after line 2 became 1), whatever
// order the lines were first edited in.
std::vector<int> ClientDataSet::pendingRecords() const
{
    std::vector<int> records;
    for (size_t i = 0; i < m_records.size(); ++i) {
        const RecordStatus s = m_records[i].status;
        if (s == RecordStatus::Inserted || s == RecordStatus::Modified || s == RecordStatus::Deleted)
            records.push_back(int(i));
    }
    // Positions come from m_order, not from the view.
    std::vector<quint32> rowPlace(m_records.size(), 0);
    for (size_t place = 0; place < m_order.size(); ++place)
        rowPlace[size_t(m_order[place])] = quint32(place);
    const auto rank = [](RecordStatus status) {
        return status == RecordStatus::Deleted ? 0 : (status == RecordStatus::Modified ? 1 : 2);
    };
    // Sort key: rank first (deletes 0, modifies 1, inserts 2), then changeSeq for deletes and
    // inserts and the place in m_order for modifies. Example: an insert with changeSeq 3, a delete
    // with 7 and a modify at place 2 go as delete, modify, insert.
    const auto sendKey = [&](int index) {
        const Record &record = m_records[size_t(index)];
        return std::pair(rank(record.status),
                         record.status == RecordStatus::Modified ? rowPlace[size_t(index)] : record.changeSeq);
    };
    std::sort(records.begin(), records.end(), [&](int a, int b) { return sendKey(a) < sendKey(b); });
    return records;
}

remote::Delta ClientDataSet::pendingChanges(int maxErrors)
{
    checkActive();
    checkBrowseMode();
    if (m_provider.isEmpty())
        throw DataError(QStringLiteral("%1没有设置提供者").arg(label()));
    remote::Delta delta;
    delta.module = m_module;
    delta.provider = m_provider;
    delta.columns = dataFieldNames();
    delta.maxErrors = maxErrors;
    // Provider and columns are filled even when nothing is pending; BeforeApplyUpdates runs only
    // when there are changes.
    if (m_changeCount == 0)
        return delta;
    if (m_events.beforeApplyUpdates)
        m_events.beforeApplyUpdates(*this);

    // Change i of the delta belongs to record pendingRecords()[i]; takeApplyResult relies on that
    // order to map answers back.
    for (int index : pendingRecords()) {
        const Record &record = m_records[size_t(index)];
        remote::RowChange change;
        switch (record.status) {
        case RecordStatus::Inserted:
            change.kind = remote::ChangeKind::Insert;
            change.newValues = wireRow(record.values);
            break;
        case RecordStatus::Modified:
            change.kind = remote::ChangeKind::Modify;
            change.oldValues = wireRow(record.original);
            change.newValues = wireRow(record.values);
            // One flag per Data field, in delta.columns order, set where the value differs from
            // the original.
            for (Field *field : m_fields)
                if (field->kind() == FieldKind::Data)
                    change.changed.append(fieldvalue::compare(field->dataType(), record.original.at(field->index()),
                                                              record.values.at(field->index())) != 0);
            break;
        // pendingRecords yields only Inserted, Modified and Deleted, so this branch takes the
        // deletes, which carry only their original values.
        default:
            change.kind = remote::ChangeKind::Delete;
            change.oldValues = wireRow(record.original);
            break;
        }
        delta.changes.append(change);
    }
    return delta;
}

int ClientDataSet::takeApplyResult(const remote::Delta &delta, const remote::ApplyResult &result)
{
    m_lastApplyErrors.clear();
    const std::vector<int> records = pendingRecords();
    // The server answers by change index, so the records are listed again the same way; a
    // different count means the log changed since pendingChanges, and the answer is refused.
    if (records.size() != size_t(delta.changes.size()))
        throw DataError(QStringLiteral("%1在提交期间又有修改，服务器的答复不能对应").arg(label()));
    for (const remote::RefusedRow &refused : result.refused) {
        // Refusals naming a change outside the list are skipped here and in mergeWritten and
        // reconcile, yet still counted in the return value.
        if (refused.change < 0 || refused.change >= int(records.size()))
            continue;
        m_lastApplyErrors.append({refused.message, delta.changes.at(refused.change).kind,
                                  Bookmark{m_generation, records[size_t(refused.change)]}});
    }

    const int keep = currentRecord();
    // Only a committed answer clears accepted changes from the log; without a commit every record
    // stays pending and only reconcile acts.
    if (result.committed)
        mergeWritten(result, records);
    reconcile(result, delta, records);
    dropDiscarded();
    rebuildView(keep);
    notifyDataSet();
    if (m_events.afterApplyUpdates)
        m_events.afterApplyUpdates(*this);
    return int(result.refused.size());
}

void ClientDataSet::setServerValues(const QStringList &fields, const Row &values)
{
    checkActive();
    if (isEditing())
        throw DataError(QStringLiteral("%1正在编辑，不能取服务器的值").arg(label()));
    const int index = currentRecord();
    if (index < 0)
        return;
    Record &record = m_records[size_t(index)];
    const std::vector<Field *> columns = dataFieldsOf(fields);
    // The original takes the server values whenever one is kept, the current values only when the
    // record has no pending change, so the user's edits stay.
    if (!record.original.isEmpty())
        takeServerRow(record.original, columns, values);
    if (record.status == RecordStatus::Unmodified)
        takeServerRow(record.values, columns, values);
    if (hasCalculations())
        calculate(record.values);
    notifyRecord();
}

void ClientDataSet::mergeWritten(const remote::ApplyResult &result, const std::vector<int> &records)
{
    std::vector<bool> refused(records.size(), false);
    const std::vector<Field *> columns = dataFieldsOf(result.columns);
    for (const remote::RefusedRow &row : result.refused)
        if (row.change >= 0 && row.change < int(records.size()))
            refused[size_t(row.change)] = true;
    // result.written and result.refused are indexed like delta.changes. Each change not refused
    // leaves the log: a delete is discarded, other records take the written server values when
    // that entry is present and non-empty and become Unmodified; m_changeCount drops once each.
    for (size_t i = 0; i < records.size(); ++i) {
        if (refused[i])
            continue;
        Record &record = m_records[size_t(records[i])];
        if (record.status == RecordStatus::Deleted) {
            record.status = RecordStatus::Discarded;
            record.values.clear();
        } else {
            if (int(i) < result.written.size() && !result.written.at(int(i)).isEmpty())
                takeServerRow(record.values, columns, result.written.at(int(i)));
            record.status = RecordStatus::Unmodified;
            if (hasCalculations())
                calculate(record.values);
        }
        record.original.clear();
        --m_changeCount;
    }
}

void ClientDataSet::reconcile(const remote::ApplyResult &result, const remote::Delta &delta,
                              const std::vector<int> &records)
{
    // Without a handler, refused rows simply stay in the log as they were.
    if (!m_events.onReconcileError)
        return;
    std::vector<Field *> dataFields;
    for (Field *field : m_fields)
        if (field->kind() == FieldKind::Data)
            dataFields.push_back(field);
    auto toPublic = [&](const Row &wire) {
        Row row;
        for (size_t i = 0; i < dataFields.size() && int(i) < wire.size(); ++i)
            row.append(fieldvalue::toPublic(dataFields[i]->dataType(),
                                            serverValue(dataFields[i]->dataType(), wire.at(int(i)))));
        return row;
    };
    // The server reads a refused row's current values from its table, in the table's column
    // order (result.columns); the change set has the dataset's order. `supplied` marks the
    // change set's columns the table has: the others (computed ones) keep what they hold. An
    // answer that names no columns has the change set's order.
    const bool named = !result.columns.isEmpty();
    std::vector<bool> supplied(dataFields.size(), !named);
    std::vector<qsizetype> tableColumn(dataFields.size(), -1);
    for (size_t i = 0; i < dataFields.size(); ++i)
        tableColumn[i] = named ? -1 : qsizetype(i);
    // Names match case-insensitively. Example: delta.columns ID, NAME, TOTAL and result.columns
    // NAME, ID give tableColumn 1, 0, -1 and supplied true, true, false, so TOTAL shows as null
    // among the current values and takeInto with onlySupplied leaves it alone.
    for (size_t i = 0; named && i < dataFields.size() && qsizetype(i) < delta.columns.size(); ++i) {
        for (qsizetype t = 0; t < result.columns.size(); ++t) {
            if (result.columns.at(t).compare(delta.columns.at(qsizetype(i)), Qt::CaseInsensitive) == 0) {
                tableColumn[i] = t;
                supplied[i] = true;
                break;
            }
        }
    }
    auto inChangeOrder = [&](const Row &current) {
        Row row;
        // An empty current row, which Refresh reads as the row being gone on the server, stays
        // empty.
        if (current.isEmpty())
            return row;
        for (size_t i = 0; i < dataFields.size(); ++i)
            row.append(tableColumn[i] >= 0 ? current.value(tableColumn[i]) : QVariant());
        return row;
    };
    auto takeInto = [&](Row &target, const Row &values, bool onlySupplied) {
        for (size_t i = 0; i < dataFields.size() && int(i) < values.size(); ++i)
            if (!onlySupplied || supplied[i])
                target[dataFields[i]->index()] = serverValue(dataFields[i]->dataType(), values.at(int(i)));
    };

    for (const remote::RefusedRow &refused : result.refused) {
        if (refused.change < 0 || refused.change >= int(records.size()))
            continue;
        const int index = records[size_t(refused.change)];
        const remote::RowChange &change = delta.changes.at(refused.change);
        ReconcileError error;
        error.message = refused.message;
        error.kind = change.kind;
        error.record = Bookmark{m_generation, index};
        error.columns = delta.columns;
        error.oldValues = toPublic(change.oldValues);
        error.newValues = toPublic(change.newValues);
        error.currentValues = toPublic(inChangeOrder(refused.currentValues));
        // Skip is the action when the handler sets none.
        ReconcileAction action = ReconcileAction::Skip;
        m_events.onReconcileError(*this, error, action);

        Record &record = m_records[size_t(index)];
        switch (action) {
        case ReconcileAction::Skip:
            break;
        case ReconcileAction::Abort:
            // Abort leaves this and every later refused row untouched.
            return;
        case ReconcileAction::Merge:
            // Merge makes the server's current values the original, so the next apply compares
            // against them; the record stays pending.
            if (!error.currentValues.isEmpty() && !record.original.isEmpty())
                takeInto(record.original, error.currentValues, true);
            break;
        case ReconcileAction::Correct:
            // Correct writes the new values into every Data field of a pending insert or modify;
            // the record stays pending for the next apply.
            if (!error.newValues.isEmpty() && record.status != RecordStatus::Deleted) {
                takeInto(record.values, error.newValues, false);
                if (hasCalculations())
                    calculate(record.values);
            }
            break;
        case ReconcileAction::Cancel:
            revert(index);
            break;
        case ReconcileAction::Refresh:
            revert(index);
            // A reverted insert is already Discarded, so only reverted modifies and deletes reload
            // the server's current row here.
            if (record.status == RecordStatus::Unmodified) {
                if (error.currentValues.isEmpty()) {
                    record.status = RecordStatus::Discarded; // gone on the server
                    record.values.clear();
                } else {
                    takeInto(record.values, error.currentValues, true);
                    if (hasCalculations())
                        calculate(record.values);
                }
            }
            break;
        }
    }
}

} // namespace lm
