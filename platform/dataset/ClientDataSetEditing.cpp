// Append, Insert, Edit, Post, Cancel and Delete, and the implicit rules between them.
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/Errors.h"
#include "platform/dataset/FieldValue.h"

#include <algorithm>

namespace lm {

// Brings the dataset back to browsing: a buffer the user changed is posted and an untouched one is
// cancelled, so an appended row holding only OnNewRecord defaults disappears here instead of being
// saved.
void ClientDataSet::checkBrowseMode()
{
    checkActive();
    if (!isEditing())
        return;
    // Must run before m_modified is read, because notifyUpdateData is where listeners get the
    // chance to write pending input into the buffer.
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void ClientDataSet::updateRecord()
{
    if (isEditing())
        notifyUpdateData();
}

void ClientDataSet::append()
{
    beginInsert();
    // With 5 rows shown, the cursor goes to row 4 and the new row takes view position 5, after
    // every row; on an empty view these are -1 and 0.
    m_pos = int(m_view.size()) - 1;
    m_insertPos = int(m_view.size());
    finishInsert();
}

void ClientDataSet::insert()
{
    beginInsert();
    // The new row takes the current row's place and pushes it down; with no current row (m_pos -1)
    // it goes to position 0.
    m_insertPos = std::max(m_pos, 0);
    finishInsert();
}

void ClientDataSet::beginInsert()
{
    checkActive();
    // Any edit in progress is posted or cancelled before the permission check and the hooks, so an
    // insert never starts on top of another buffer.
    checkBrowseMode();
    checkCanModify();
    if (m_events.beforeInsert)
        m_events.beforeInsert(*this);
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
}

void ClientDataSet::finishInsert()
{
    // Listeners see the row at m_insertPos before calculations and OnNewRecord run; if either
    // throws, the row is taken out again and the state restored before rethrowing, so each
    // reported insert is matched by a removal.
    m_buffer = newRow();
    m_state = DataSetState::Insert;
    m_modified = false;
    notifyRowInserted(m_insertPos);
    notifyState();
    try {
        if (hasCalculations())
            calculate(m_buffer);
        if (m_events.onNewRecord)
            m_events.onNewRecord(*this);
    } catch (...) {
        // Captured first because leaveEditState resets m_insertPos to -1.
        const int row = m_insertPos;
        leaveEditState();
        notifyRowRemoved(row);
        notifyState();
        throw;
    }
    // Defaults set by OnNewRecord do not count as typing: such a row is dropped when the user
    // moves away without entering anything.
    m_modified = false;
    // The new row is a real position, so neither end flag stays set, not even on a dataset that
    // was empty.
    m_bof = m_eof = false;
    notifyScroll();
    if (m_events.afterInsert)
        m_events.afterInsert(*this);
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
}

void ClientDataSet::leaveEditState()
{
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_insertPos = -1;
    m_modified = false;
}

void ClientDataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    // Editing an empty dataset starts an insert instead, since there is no record to copy.
    if (m_view.empty()) {
        insert();
        return;
    }
    checkCanModify();
    if (m_events.beforeEdit)
        m_events.beforeEdit(*this);
    // The buffer is a copy of the stored values, so cancel only has to drop it; calculated fields
    // are filled in the copy.
    Row buffer = m_records[size_t(currentRecord())].values;
    if (hasCalculations())
        calculate(buffer);
    m_buffer = std::move(buffer);
    m_state = DataSetState::Edit;
    m_modified = false;
    notifyState();
    notifyRecord();
    if (m_events.afterEdit)
        m_events.afterEdit(*this);
}

void ClientDataSet::post()
{
    checkActive();
    updateRecord();
    if (!isEditing())
        return;
    if (m_events.beforePost)
        m_events.beforePost(*this);
    // Runs after BeforePost, so that hook can still fill fields; when it throws, commitEdit is not
    // reached and the row stays in edit.
    checkRequired();
    commitEdit();
    if (m_events.afterPost)
        m_events.afterPost(*this);
}

void ClientDataSet::commitEdit()
{
    // The new record is appended to m_records, which leaves every existing record index valid; in
    // m_order it goes just before the record now shown at the insert row (m_view holds record
    // indexes), or last when appended.
    if (m_state == DataSetState::Insert) {
        Record record;
        record.values = std::move(m_buffer);
        if (m_logChanges) {
            record.status = RecordStatus::Inserted;
            record.changeSeq = ++m_changeSeq;
            ++m_changeCount;
        }
        const int index = int(m_records.size());
        m_records.push_back(std::move(record));
        const int from = m_insertPos;
        if (from < int(m_view.size()))
            m_order.insert(std::find(m_order.begin(), m_order.end(), m_view[size_t(from)]), index);
        else
            m_order.push_back(index);
        leaveEditState();
        const int to = placeInView(index, from);
        setCursor(to);
        // placeInView may put the row elsewhere when sort keys apply; listeners already show it at
        // from, so only a move is reported.
        if (to != from)
            notifyRowMoved(from, to);
        notifyRecord();
        notifyState();
        return;
    }

    const int index = currentRecord();
    Record &record = m_records[size_t(index)];
    bool changed = false;
    // Only Data fields count, so a differing calculated field alone logs no change.
    for (Field *field : m_fields)
        if (field->kind() == FieldKind::Data
            && fieldvalue::compare(field->dataType(), record.values.at(field->index()), m_buffer.at(field->index())) != 0)
            changed = true;
    // Only the first change of an unmodified row keeps an original and a sequence number; later
    // edits of a Modified or Inserted row keep the first ones.
    if (changed && m_logChanges && record.status == RecordStatus::Unmodified) {
        record.original = record.values;
        record.status = RecordStatus::Modified;
        record.changeSeq = ++m_changeSeq;
        ++m_changeCount;
    }
    record.values = std::move(m_buffer);
    leaveEditState();

    // A row whose sort key changed moves to its place; one that is still in order stays put.
    const std::vector<SortKey> keys = sortKeys();
    const int from = m_pos;
    // Compared only with its neighbours: sorted on amount with neighbours 10 and 30, a new amount
    // of 20 stays put while 40 is taken out and placed again.
    const bool inOrder = keys.empty()
        || ((from == 0 || compareRows(keys, m_records[size_t(m_view[size_t(from - 1)])].values, record.values) <= 0)
            && (from + 1 >= int(m_view.size())
                || compareRows(keys, record.values, m_records[size_t(m_view[size_t(from + 1)])].values) <= 0));
    if (!inOrder) {
        m_view.erase(m_view.begin() + from);
        const int to = placeInView(index, from);
        setCursor(to);
        if (to != from)
            notifyRowMoved(from, to);
    }
    notifyRecord();
    notifyState();
}

void ClientDataSet::cancel()
{
    if (!isEditing())
        return;
    if (m_events.beforeCancel)
        m_events.beforeCancel(*this);
    // Cancelling an insert removes the row from listeners and counts as a scroll; the ends are
    // flagged only when no rows remain.
    if (m_state == DataSetState::Insert) {
        if (m_events.beforeScroll)
            m_events.beforeScroll(*this);
        const int row = m_insertPos;
        leaveEditState();
        m_bof = m_eof = m_view.empty();
        notifyRowRemoved(row);
        notifyState();
        notifyScroll();
        if (m_events.afterCancel)
            m_events.afterCancel(*this);
        if (m_events.afterScroll)
            m_events.afterScroll(*this);
        return;
    }
    // An edit never touched the stored record, so dropping the buffer is all it takes.
    leaveEditState();
    notifyRecord();
    notifyState();
    if (m_events.afterCancel)
        m_events.afterCancel(*this);
}

void ClientDataSet::deleteRecord()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw DataError(QStringLiteral("%1为空，不能删除").arg(label()));
    checkCanModify();
    if (m_events.beforeDelete)
        m_events.beforeDelete(*this);
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    // An edit in progress is dropped, not posted, before the record is logged as deleted.
    const bool wasEditing = isEditing();
    leaveEditState();
    const int row = m_pos;
    logDelete(currentRecord());
    m_view.erase(m_view.begin() + row);
    // The cursor keeps its position, now the next row, or falls back to the last: deleting row 2
    // when rows 0 to 2 show leaves the cursor on row 1, and deleting the only row leaves -1.
    setCursor(std::min(row, int(m_view.size()) - 1));
    notifyRowRemoved(row);
    if (wasEditing)
        notifyState();
    notifyScroll();
    if (m_events.afterDelete)
        m_events.afterDelete(*this);
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
}

} // namespace lm
