// The rows in view, the cursor, sort orders, filtering and searching.
#include "platform/dataset/ClientDataSet.h"

#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSetScopes.h"
#include "platform/dataset/FieldValue.h"

#include <QCollatorSortKey>
#include <algorithm>
#include <optional>

namespace lm {

namespace {

// Splits on ';', trims each name and drops blank entries, so " A; ;B " gives ["A", "B"] and a
// blank string gives an empty list.
QStringList fieldList(const QString &names)
{
    QStringList list;
    for (const QString &name : names.split(QLatin1Char(';')))
        if (!name.trimmed().isEmpty())
            list.append(name.trimmed());
    return list;
}

} // namespace

// Deleted and Discarded records keep their slots in m_records and m_order, so record indices held
// elsewhere stay stable, but they never enter the view.
bool ClientDataSet::isLive(const Record &record) const
{
    return record.status != RecordStatus::Deleted && record.status != RecordStatus::Discarded;
}

// A selected index name takes precedence over IndexFieldNames. Names that match no field are
// skipped without error. A key is descending when the index has the Descending option or lists the
// field in descFields. IndexFieldNames keys are always ascending and case-sensitive.
std::vector<ClientDataSet::SortKey> ClientDataSet::sortKeys() const
{
    QStringList names, descending;
    bool allDescending = false, caseInsensitive = false;
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &def : m_indexDefs) {
            if (def.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                names = fieldList(def.fields);
                descending = fieldList(def.descFields);
                allDescending = def.options.testFlag(IndexOption::Descending);
                caseInsensitive = def.options.testFlag(IndexOption::CaseInsensitive);
            }
        }
    } else {
        names = fieldList(m_indexFieldNames);
    }
    std::vector<SortKey> keys;
    for (const QString &name : names)
        if (Field *field = findField(name))
            keys.push_back({field->index(), field->dataType(),
                            allDescending || descending.contains(name, Qt::CaseInsensitive), caseInsensitive});
    return keys;
}

// The first key that differs decides. Text is collated only when both values are valid; otherwise
// fieldvalue::compare handles the pair. With A descending, a.A = 1 and b.A = 2 give c < 0, which
// is returned as positive, so a sorts after b.
int ClientDataSet::compareRows(const std::vector<SortKey> &keys, const Row &a, const Row &b) const
{
    for (const SortKey &key : keys) {
        const QVariant &x = a.at(key.slot), &y = b.at(key.slot);
        int c;
        if (fieldvalue::isText(key.type) && x.isValid() && y.isValid())
            c = (key.caseInsensitive ? m_textOrderNoCase : m_textOrder).compare(x.toString(), y.toString());
        else
            c = fieldvalue::compare(key.type, x, y);
        if (c != 0)
            return key.descending ? -c : c;
    }
    return 0;
}

// Collects the live records in natural order, keeps those the filter accepts, then stable-sorts
// them, so rows equal on every key keep their natural order. keepRecord names the record the
// cursor should stay on; -1, or a record no longer in view, keeps the old position clamped into
// the new view.
void ClientDataSet::rebuildView(int keepRecord)
{
    std::vector<int> view;
    view.reserve(m_order.size());
    // The filter needs both the flag and a handler; with no handler, setting Filtered hides
    // nothing.
    const bool filtering = m_filtered && m_events.onFilterRecord;
    for (int record : m_order) {
        const Record &r = m_records[size_t(record)];
        if (!isLive(r))
            continue;
        if (filtering) {
            bool accept = true;
            // For the handler's call, the dataset is in Filter state with this record's values as
            // the row its fields read; the scope puts both back on exit.
            StateScope scope(*this, DataSetState::Filter, nullptr, &r.values);
            m_events.onFilterRecord(*this, accept);
            if (!accept)
                continue;
        }
        view.push_back(record);
    }

    const std::vector<SortKey> keys = sortKeys();
    if (!keys.empty() && view.size() > 1) {
        // Collation keys once per row: comparing them is far cheaper than collating text
        // on every comparison of the sort.
        const size_t n = view.size();
        // One column of collation keys per text sort key; for other key types the column stays
        // empty, and the comparator takes that as the signal to call fieldvalue::compare. A null
        // text value stores nullopt.
        std::vector<std::vector<std::optional<QCollatorSortKey>>> textKeys(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            if (!fieldvalue::isText(keys[k].type))
                continue;
            const QCollator &collator = keys[k].caseInsensitive ? m_textOrderNoCase : m_textOrder;
            textKeys[k].reserve(n);
            for (int record : view) {
                const QVariant &v = m_records[size_t(record)].values.at(keys[k].slot);
                textKeys[k].push_back(v.isValid() ? std::optional(collator.sortKey(v.toString())) : std::nullopt);
            }
        }
        // The sort works on positions in view rather than on record indices, so textKeys can be
        // indexed by the same i and j.
        std::vector<int> positions(n);
        for (size_t i = 0; i < n; ++i)
            positions[i] = int(i);
        std::stable_sort(positions.begin(), positions.end(), [&](int i, int j) {
            for (size_t k = 0; k < keys.size(); ++k) {
                int c;
                if (!textKeys[k].empty()) {
                    const auto &x = textKeys[k][size_t(i)], &y = textKeys[k][size_t(j)];
                    // Two nulls compare equal, and a null sorts before any text, since only x
                    // present gives 1.
                    c = (x && y) ? x->compare(*y) : (bool(x) == bool(y) ? 0 : (x ? 1 : -1));
                } else {
                    c = fieldvalue::compare(keys[k].type, m_records[size_t(view[size_t(i)])].values.at(keys[k].slot),
                                            m_records[size_t(view[size_t(j)])].values.at(keys[k].slot));
                }
                if (c != 0)
                    return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
        std::vector<int> sorted(n);
        for (size_t i = 0; i < n; ++i)
            sorted[i] = view[size_t(positions[i])];
        view = std::move(sorted);
    }

    const int oldPos = m_pos;
    m_view = std::move(view);
    int pos = keepRecord >= 0 ? viewPosition(keepRecord) : -1;
    if (pos < 0)
        pos = m_view.empty() ? -1 : std::clamp(oldPos, 0, int(m_view.size()) - 1);
    m_pos = pos;
    // Only an empty view sets the flags here; callers set m_bof and m_eof for a non-empty view.
    if (m_view.empty())
        m_bof = m_eof = true;
}

// Inserts a record into an already sorted view. With no sort keys it goes to naturalPosition,
// clamped to 0..size. With keys, upper_bound places it after every row equal to it: a new key 2 in
// a view with keys 1,2,2,3 lands at position 3. Returns the position used.
int ClientDataSet::placeInView(int record, int naturalPosition)
{
    const std::vector<SortKey> keys = sortKeys();
    int to = std::clamp(naturalPosition, 0, int(m_view.size()));
    if (!keys.empty()) {
        const Row &row = m_records[size_t(record)].values;
        // upper_bound passes the searched value first; it is ignored because the row is captured
        // instead.
        auto it = std::upper_bound(m_view.begin(), m_view.end(), record, [&](int, int other) {
            return compareRows(keys, row, m_records[size_t(other)].values) < 0;
        });
        to = int(it - m_view.begin());
    }
    m_view.insert(m_view.begin() + to, record);
    return to;
}

// A linear scan; -1 when the record is filtered out, deleted or unknown.
int ClientDataSet::viewPosition(int record) const
{
    auto it = std::find(m_view.begin(), m_view.end(), record);
    return it == m_view.end() ? -1 : int(it - m_view.begin());
}

int ClientDataSet::currentRecord() const
{
    return m_pos >= 0 && m_pos < int(m_view.size()) ? m_view[size_t(m_pos)] : -1;
}

// Both flags become whether the view is empty; callers landing on an end set the matching flag
// afterwards.
void ClientDataSet::setCursor(int position)
{
    m_pos = position;
    m_bof = m_eof = m_view.empty();
}

int ClientDataSet::recordCount() const
{
    return isActive() ? int(m_view.size()) : 0;
}

// The position in the current sort order, not the natural one.
int ClientDataSet::recNo() const
{
    if (!isActive() || m_state == DataSetState::Insert || m_pos < 0)
        return 0;
    return m_pos + 1;
}

// ---- Moving

void ClientDataSet::first()
{
    checkActive();
    // Leaves Edit or Insert before beforeScroll runs, so the hook already sees Browse state.
    checkBrowseMode();
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    setCursor(m_view.empty() ? -1 : 0);
    m_bof = true;
    notifyScroll();
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
}

void ClientDataSet::last()
{
    checkActive();
    checkBrowseMode();
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    // Reads every packet first, so the cursor lands on the query's real last row rather than on
    // the last row read.
    fetchAll();
    setCursor(int(m_view.size()) - 1);
    m_eof = true;
    notifyScroll();
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
}

int ClientDataSet::moveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    if (distance > 0)
        fetchUntil(qint64(m_pos) + distance + 1);
    int moved = 0;
    // Moving forward at eof or backward at bof moves nothing, yet both scroll hooks still fire.
    // Overshooting clamps: with m_pos 2 and distance -5, the target becomes 0, bof is set and -2
    // is returned.
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        qint64 target = qint64(m_pos) + distance;
        if (target >= qint64(m_view.size())) {
            target = qint64(m_view.size()) - 1;
            m_eof = true;
        }
        if (target < 0) {
            target = 0;
            m_bof = true;
        }
        moved = int(target) - m_pos;
        m_pos = int(target);
        if (moved != 0)
            notifyScroll();
    }
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
    return moved;
}

// On an empty view this returns without running any hook. Out-of-range numbers clamp, so 0 or a
// negative number goes to the first row.
void ClientDataSet::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (m_view.empty())
        return;
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    fetchUntil(recNo);
    setCursor(std::clamp(recNo, 1, int(m_view.size())) - 1);
    notifyScroll();
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
}

// ---- Bookmarks

Bookmark ClientDataSet::bookmark() const
{
    // The generation ties a bookmark to the current row set; bookmarkValid rejects one taken from
    // another generation.
    if (!isActive() || m_state == DataSetState::Insert)
        return {};
    const int record = currentRecord();
    return record < 0 ? Bookmark() : Bookmark{m_generation, record};
}

bool ClientDataSet::bookmarkValid(const Bookmark &bookmark) const
{
    // A bookmark is also invalid when its row is deleted or filtered out of the view.
    return isActive() && !bookmark.isNull() && bookmark.generation == m_generation
        && bookmark.record < int(m_records.size()) && viewPosition(bookmark.record) >= 0;
}

void ClientDataSet::gotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    checkBrowseMode();
    // Validated before beforeScroll, so a stale bookmark throws without firing any hook.
    if (!bookmarkValid(bookmark))
        throw DataError(QStringLiteral("%1中找不到要定位的记录").arg(label()));
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    setCursor(viewPosition(bookmark.record));
    notifyScroll();
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
}

// ---- Searching

int ClientDataSet::findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const
{
    // Scans the view in its current order and returns the first matching view position, or -1. It
    // sees only rows already read; locate and lookup read all packets first.
    checkActive();
    const QStringList names = fieldList(keyFields);
    if (names.isEmpty())
        throw DataError(QStringLiteral("没有指定查找字段"));
    QVariantList values;
    // With one key field, keyValues is taken whole, even when it is a list. With several, it must
    // be a list of the same length.
    if (names.size() == 1)
        values.append(keyValues);
    else
        values = keyValues.toList();
    if (values.size() != names.size())
        throw DataError(QStringLiteral("查找字段与查找值的个数不同"));
    std::vector<const Field *> fields;
    QVariantList keys;
    for (int i = 0; i < names.size(); ++i) {
        const Field *field = fieldByName(names.at(i));
        fields.push_back(field);
        // Key values are converted to each field's stored form so they compare like the values
        // held in rows.
        keys.append(fieldvalue::toStored(field->dataType(), values.at(i)));
    }
    const bool caseInsensitive = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    for (size_t pos = 0; pos < m_view.size(); ++pos) {
        const Row &row = m_records[size_t(m_view[pos])].values;
        bool all = true;
        for (size_t i = 0; i < fields.size() && all; ++i)
            all = fieldvalue::matches(fields[i]->dataType(), row.at(fields[i]->index()), keys.at(int(i)),
                                      caseInsensitive, partial);
        if (all)
            return int(pos);
    }
    return -1;
}

bool ClientDataSet::locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    // The search runs before beforeScroll, so a miss fires no hook and leaves the cursor where it
    // was.
    const int pos = findRow(keyFields, keyValues, options);
    if (pos < 0)
        return false;
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    setCursor(pos);
    notifyScroll();
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
    return true;
}

QVariant ClientDataSet::lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    checkActive();
    fetchAll();
    const int pos = findRow(keyFields, keyValues, {});
    const QStringList names = fieldList(resultFields);
    // No match, or a blank resultFields, gives a null QVariant. Unknown result names throw only
    // when a row matched.
    if (pos < 0 || names.isEmpty())
        return {};
    const Row &row = m_records[size_t(m_view[size_t(pos)])].values;
    QVariantList result;
    for (const QString &name : names) {
        const Field *field = fieldByName(name);
        result.append(fieldvalue::toPublic(field->dataType(), row.at(field->index())));
    }
    // One result field gives its value; several give a QVariantList in the order named.
    return names.size() == 1 ? result.first() : QVariant(result);
}

// ---- Sort orders

void ClientDataSet::setIndexFieldNames(const QString &names)
{
    if (isActive()) {
        checkBrowseMode();
        // While open, every name is checked before anything changes, so an unknown field throws
        // and leaves the order as it was. While closed, names are not checked.
        for (const QString &name : fieldList(names))
            fieldByName(name);
    }
    m_indexFieldNames = names;
    m_indexName.clear();
    if (isActive()) {
        // Clearing the order needs no fetch, because the natural order of the rows already read
        // stands.
        if (!names.trimmed().isEmpty())
            fetchAll();
        // The cursor stays on the same record while its position moves with the new order.
        rebuildView(currentRecord());
        notifyDataSet();
    }
}

void ClientDataSet::addIndex(const QString &name, const QString &fields, IndexOptions options, const QString &descFields)
{
    if (name.isEmpty())
        throw DataError(QStringLiteral("索引必须有名称"));
    if (isActive())
        for (const QString &field : fieldList(fields))
            fieldByName(field);
    IndexDef def{name, fields, options, descFields};
    auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(),
                           [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    // Redefining an index with a name that differs only in case replaces the existing one.
    if (it != m_indexDefs.end())
        *it = def;
    else
        m_indexDefs.append(def);
    // The view is rebuilt only when the redefined index is the selected one.
    if (isActive() && m_indexName.compare(name, Qt::CaseInsensitive) == 0) {
        checkBrowseMode();
        fetchAll();
        rebuildView(currentRecord());
        notifyDataSet();
    }
}

void ClientDataSet::deleteIndex(const QString &name)
{
    m_indexDefs.removeIf([&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
    // Deleting the selected index returns the view to natural order.
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
        setIndexName(QString());
}

bool ClientDataSet::hasIndex(const QString &name) const
{
    return std::any_of(m_indexDefs.begin(), m_indexDefs.end(),
                       [&](const IndexDef &d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
}

void ClientDataSet::setIndexName(const QString &name)
{
    // An unknown name throws before checkBrowseMode, so a row being edited is neither posted nor
    // cancelled.
    if (!name.isEmpty() && !hasIndex(name))
        throw DataError(QStringLiteral("%1没有索引'%2'").arg(label(), name));
    if (isActive())
        checkBrowseMode();
    m_indexName = name;
    m_indexFieldNames.clear();
    if (isActive()) {
        if (!name.isEmpty())
            fetchAll();
        rebuildView(currentRecord());
        notifyDataSet();
    }
}

// ---- Filter

void ClientDataSet::setFiltered(bool filtered)
{
    // Setting the current value again returns early, so an edit in progress is kept.
    if (filtered == m_filtered)
        return;
    // While closed, only the flag changes.
    if (!isActive()) {
        m_filtered = filtered;
        return;
    }
    checkBrowseMode();
    if (m_events.beforeScroll)
        m_events.beforeScroll(*this);
    if (filtered)
        fetchAll();
    m_filtered = filtered;
    // After filtering, the cursor always goes to the first row rather than staying on its record.
    rebuildView(-1);
    setCursor(m_view.empty() ? -1 : 0);
    m_bof = true;
    notifyDataSet();
    if (m_events.afterScroll)
        m_events.afterScroll(*this);
}

// ---- Rows as a grid shows them

int ClientDataSet::displayRowCount() const
{
    if (!isActive())
        return 0;
    // A row being inserted counts as one extra display row, although recordCount leaves it out.
    return int(m_view.size()) + (m_state == DataSetState::Insert ? 1 : 0);
}

int ClientDataSet::currentDisplayRow() const
{
    if (!isActive())
        return -1;
    return m_state == DataSetState::Insert ? m_insertPos : m_pos;
}

// While inserting, the new row has no bookmark, and rows after it shift by one: with m_insertPos
// 2, row 2 gives null and row 3 gives view[2].
Bookmark ClientDataSet::displayRowBookmark(int row) const
{
    if (row < 0 || row >= displayRowCount())
        return {};
    if (m_state == DataSetState::Insert) {
        if (row == m_insertPos)
            return {};
        if (row > m_insertPos)
            --row;
    }
    return Bookmark{m_generation, m_view[size_t(row)]};
}

int ClientDataSet::displayRowOf(const Bookmark &bookmark) const
{
    if (!bookmarkValid(bookmark))
        return -1;
    const int pos = viewPosition(bookmark.record);
    // Rows at or after the insert position show one row lower.
    return (m_state == DataSetState::Insert && pos >= m_insertPos) ? pos + 1 : pos;
}

void ClientDataSet::readDisplayRow(int row, const std::function<void()> &reader)
{
    if (row < 0 || row >= displayRowCount())
        return;
    const Row *values;
    // The row being inserted reads the edit buffer. In Edit state, the current row also reads the
    // buffer, so a grid shows values not yet posted.
    if (m_state == DataSetState::Insert && row == m_insertPos) {
        values = &m_buffer;
    } else {
        const int position = (m_state == DataSetState::Insert && row > m_insertPos) ? row - 1 : row;
        values = (m_state == DataSetState::Edit && position == m_pos)
            ? &m_buffer
            : &m_records[size_t(m_view[size_t(position)])].values;
    }
    // The state stays the same; only the row the fields read is redirected, and only while reader
    // runs.
    StateScope scope(*this, m_state, nullptr, values);
    reader();
}

} // namespace lm
