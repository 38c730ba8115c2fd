/*
 * Writes change sets, batches and their results straight into CBOR, member by member, and reads
 * back exactly that form without building a general value tree. Each reader pulls items from a
 * CborCursor and fills its struct field by field, recursing through lists, rows and nested maps.
 * Members checks that a map holds exactly its expected keys, each once, in any order. Any mismatch
 * throws ProtocolError through fail(). readWhole turns that, or bytes left after the item, into an
 * empty optional, and the public read functions are thin wrappers over it. The write overloads
 * emit keys in a fixed order, with map lengths equal to the members written.
 */
#include "platform/remote/ChangeSetStream.h"

#include "platform/remote/WireFormat.h"

#include <array>
#include <limits>

namespace lm::remote::wire {

namespace {

// The module's name is its encode() text. readModule accepts only the two names it compares
// against, so any other module reads back as a failure.
QString moduleName(Module module)
{
    return encode(module).toString();
}

QString changeKindName(ChangeKind kind)
{
    // These three texts are exactly the ones readChange accepts for kind.
    switch (kind) {
    case ChangeKind::Insert: return QStringLiteral("insert");
    case ChangeKind::Modify: return QStringLiteral("modify");
    case ChangeKind::Delete: return QStringLiteral("delete");
    }
    return {};
}

void writeParams(CborWriter &out, const QVariantMap &params)
{
    // Writes the map length first, then key and value pairs in QVariantMap's key order. readParams
    // accepts any order but refuses a repeated key.
    out.map(quint64(params.size()));
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        out.text(it.key());
        out.value(it.value());
    }
}

// ---- reading: a ProtocolError anywhere means "not the written form" -------------------------

// The members of a map as written: the expected keys, each once, in any order, and no other.
template<size_t N>
class Members
{
public:
    // Reads the map header and fails at once when its length differs from N. With the length equal
    // to N, and next() refusing repeats and unknown keys, reading N members means every key
    // appeared exactly once.
    Members(CborCursor &in, const std::array<const char *, N> &keys)
        : m_in(in), m_keys(keys)
    {
        if (in.expect(CborMajor::Map, "应为映射") != N)
            fail(QStringLiteral("成员数不同"));
    }

    // The index of the next member's key; its value follows in the cursor.
    size_t next()
    {
        // Keys are compared as raw UTF-8 bytes against the expected names by a linear scan, over
        // the one to five keys used in this file.
        const QByteArrayView key = m_in.checkedUtf8();
        for (size_t i = 0; i < N; ++i) {
            if (key == QByteArrayView(m_keys[i])) {
                if (m_seen[i])
                    fail(QStringLiteral("重复的成员"));
                m_seen[i] = true;
                return i;
            }
        }
        fail(QStringLiteral("未知的成员"));
    }

private:
    // Held by reference: the cursor must outlive this object, and both advance together as members
    // are read.
    CborCursor &m_in;
    const std::array<const char *, N> m_keys;
    // One flag per expected key, starting false and set when that key has been read.
    std::array<bool, N> m_seen{};
};

// Deduction guide so Members(in, std::array{...}) takes N from the array's size; for example, four
// keys give Members<4>.
template<size_t N>
Members(CborCursor &, const std::array<const char *, N> &) -> Members<N>;

bool readBool(CborCursor &in)
{
    // Decided from the initial byte alone: in CBOR, 0xF4 is false and 0xF5 is true, and every
    // other byte, null included, fails.
    const quint8 initial = in.peekInitial();
    if (initial != 0xF4 && initial != 0xF5)
        fail(QStringLiteral("应为布尔值"));
    in.skip();
    return initial == 0xF5;
}

qint64 readInteger(CborCursor &in)
{
    // Only major types 0 and 1 (unsigned and negative integers) pass. Floats and text are refused
    // rather than converted.
    if (in.peek() != CborMajor::Unsigned && in.peek() != CborMajor::Negative)
        fail(QStringLiteral("应为整数"));
    return in.checkedValue().toLongLong();
}

int readInt(CborCursor &in)
{
    const qint64 value = readInteger(in);
    // Narrows to int without wrapping; for example, 2147483648 fails instead of becoming negative.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(QStringLiteral("超出范围"));
    return int(value);
}

// A scalar as decode(QVariant) reads it. Half and single floats are left to decode(), which
// widens them its own way.
QVariant readValue(CborCursor &in)
{
    const quint8 initial = in.peekInitial();
    // Only these two narrow-float initial bytes fail here. Doubles, integers, text and other
    // scalars go on to checkedValue.
    if (initial == 0xF9 || initial == 0xFA)
        fail(QStringLiteral("窄浮点数"));
    return in.checkedValue();
}

Module readModule(CborCursor &in)
{
    // Exact byte comparison, so a name differing only in case also fails.
    const QByteArrayView name = in.checkedUtf8();
    if (name == "Datas")
        return Module::Datas;
    if (name == "DatasBb")
        return Module::DatasBb;
    fail(QStringLiteral("未知的模块"));
}

template<class T, class ReadItem>
QList<T> readList(CborCursor &in, ReadItem readItem)
{
    // The count comes from the bytes, so reserve() is capped at 1024 entries. A larger count still
    // reads every item, and the list grows as items arrive instead of being allocated for the
    // whole count up front.
    const quint64 count = in.expect(CborMajor::Array, "应为数组");
    QList<T> list;
    list.reserve(qsizetype(qMin<quint64>(count, 1024)));
    for (quint64 i = 0; i < count; ++i)
        list.append(readItem(in));
    return list;
}

Row readRow(CborCursor &in)
{
    // Each cell goes through readValue, so one narrow float anywhere in a row sends the whole item
    // back to decode().
    return readList<QVariant>(in, readValue);
}

QStringList readTexts(CborCursor &in)
{
    return readList<QString>(in, [](CborCursor &c) { return c.checkedText(); });
}

QVariantMap readParams(CborCursor &in)
{
    // Unlike Members, any number of keys with any text is allowed, each only once. A repeat fails
    // at the contains() check before insert() could overwrite it.
    const quint64 count = in.expect(CborMajor::Map, "应为映射");
    QVariantMap params;
    for (quint64 i = 0; i < count; ++i) {
        const QString key = in.checkedText();
        if (params.contains(key))
            fail(QStringLiteral("重复的成员"));
        params.insert(key, readValue(in));
    }
    return params;
}

ExecuteRequest readExecute(CborCursor &in)
{
    ExecuteRequest request;
    // Members has already checked the map length, so each of the four passes reads one distinct
    // member, and the default case is params.
    Members members(in, std::array{"module", "provider", "commandText", "params"});
    for (int i = 0; i < 4; ++i) {
        switch (members.next()) {
        case 0: request.module = readModule(in); break;
        case 1: request.provider = in.checkedText(); break;
        case 2: request.commandText = in.checkedText(); break;
        default: request.params = readParams(in); break;
        }
    }
    return request;
}

RowChange readChange(CborCursor &in)
{
    RowChange change;
    Members members(in, std::array{"kind", "old", "new", "changed"});
    for (int i = 0; i < 4; ++i) {
        switch (members.next()) {
        case 0: {
            // Any text outside the three names fails the whole read.
            const QByteArrayView kind = in.checkedUtf8();
            if (kind == "insert")
                change.kind = ChangeKind::Insert;
            else if (kind == "modify")
                change.kind = ChangeKind::Modify;
            else if (kind == "delete")
                change.kind = ChangeKind::Delete;
            else
                fail(QStringLiteral("未知的修改类型"));
            break;
        }
        case 1: change.oldValues = readRow(in); break;
        case 2: change.newValues = readRow(in); break;
        // One boolean per column; any element that is not true or false fails in readBool.
        default: change.changed = readList<bool>(in, readBool); break;
        }
    }
    return change;
}

Delta readDeltaFrom(CborCursor &in)
{
    Delta delta;
    Members members(in, std::array{"module", "provider", "columns", "changes", "maxErrors"});
    for (int i = 0; i < 5; ++i) {
        switch (members.next()) {
        case 0: delta.module = readModule(in); break;
        case 1: delta.provider = in.checkedText(); break;
        case 2: delta.columns = readTexts(in); break;
        case 3: delta.changes = readList<RowChange>(in, readChange); break;
        default: delta.maxErrors = readInt(in); break;
        }
    }
    // Rows that do not fit their columns are refused by decode(), with its message.
    const qsizetype width = delta.columns.size();
    // Checked only after all members are read, since columns may come after changes. With 3
    // columns, an Insert needs 3 new values, a Delete needs 3 old values, and a Modify needs 3
    // old, 3 new and 3 changed flags. Insert's old list and Delete's new list are not checked.
    for (const RowChange &change : std::as_const(delta.changes)) {
        if ((change.kind != ChangeKind::Insert && change.oldValues.size() != width)
            || (change.kind != ChangeKind::Delete && change.newValues.size() != width)
            || (change.kind == ChangeKind::Modify && change.changed.size() != width))
            fail(QStringLiteral("宽度不符"));
    }
    return delta;
}

BatchStep readStep(CborCursor &in)
{
    BatchStep step;
    // Read by hand rather than with Members, because the key set depends on the kind: an apply
    // step has kind and delta, and an execute step has kind, execute and requireRows.
    const quint64 count = in.expect(CborMajor::Map, "应为映射");
    QByteArrayView kind;
    bool haveKind = false;
    bool haveDelta = false;
    bool haveExecute = false;
    bool haveRequireRows = false;
    for (quint64 i = 0; i < count; ++i) {
        const QByteArrayView key = in.checkedUtf8();
        // Each flag refuses a second occurrence of its key. Members may come in any order, so kind
        // is judged only once all have been read.
        if (key == "kind" && !haveKind) {
            kind = in.checkedUtf8();
            haveKind = true;
        } else if (key == "delta" && !haveDelta) {
            step.delta = readDeltaFrom(in);
            haveDelta = true;
        } else if (key == "execute" && !haveExecute) {
            step.execute = readExecute(in);
            haveExecute = true;
        } else if (key == "requireRows" && !haveRequireRows) {
            step.requireRows = readBool(in);
            haveRequireRows = true;
        } else {
            fail(QStringLiteral("未知或重复的成员"));
        }
    }
    // The count ties the kind to its members. For example, kind "apply" with delta and requireRows
    // gives a count of 3 and fails, and kind "execute" without requireRows gives a count of 2 and
    // fails.
    if (kind == "apply" && count == 2 && haveDelta)
        step.kind = BatchStep::Apply;
    else if (kind == "execute" && count == 3 && haveExecute && haveRequireRows)
        step.kind = BatchStep::Execute;
    else
        fail(QStringLiteral("未知的批处理步骤"));
    return step;
}

RefusedRow readRefused(CborCursor &in)
{
    RefusedRow row;
    Members members(in, std::array{"change", "message", "current"});
    for (int i = 0; i < 3; ++i) {
        switch (members.next()) {
        // Read as an int, so a number outside int range fails.
        case 0: row.change = readInt(in); break;
        case 1: row.message = in.checkedText(); break;
        default: row.currentValues = readRow(in); break;
        }
    }
    return row;
}

ApplyResult readApplyResultFrom(CborCursor &in)
{
    ApplyResult result;
    Members members(in, std::array{"committed", "refused", "written", "columns"});
    for (int i = 0; i < 4; ++i) {
        switch (members.next()) {
        case 0: result.committed = readBool(in); break;
        case 1: result.refused = readList<RefusedRow>(in, readRefused); break;
        case 2: result.written = readList<Row>(in, readRow); break;
        default: result.columns = readTexts(in); break;
        }
    }
    // Written rows may be empty, and any non-empty row must match the column count. With 2
    // columns, [] and [a, b] pass, but [a] fails.
    for (const Row &row : std::as_const(result.written)) {
        if (!row.isEmpty() && row.size() != result.columns.size())
            fail(QStringLiteral("宽度不符"));
    }
    return result;
}

BatchResult readBatchResultFrom(CborCursor &in)
{
    BatchResult result;
    Members members(in, std::array{"committed", "applies", "rowsAffected", "error"});
    for (int i = 0; i < 4; ++i) {
        switch (members.next()) {
        case 0: result.committed = readBool(in); break;
        case 1: result.applies = readList<ApplyResult>(in, readApplyResultFrom); break;
        // These entries stay 64-bit, without the int narrowing applied to maxErrors.
        case 2: result.rowsAffected = readList<qint64>(in, readInteger); break;
        default: result.error = in.checkedText(); break;
        }
    }
    return result;
}

QList<BatchStep> readBatchArgsFrom(CborCursor &in)
{
    // A map of exactly one member; next() checks that its key is steps, and the list is read
    // straight after it.
    Members members(in, std::array{"steps"});
    members.next();
    return readList<BatchStep>(in, readStep);
}

RequestEnvelope readEnvelopeFrom(CborCursor &in)
{
    RequestEnvelope envelope;
    Members members(in, std::array{"id", "op", "args"});
    for (int i = 0; i < 3; ++i) {
        switch (members.next()) {
        case 0:
            // The id must be unsigned. A negative id fails here, since readInteger on its own
            // would accept it.
            if (in.peek() != CborMajor::Unsigned)
                fail(QStringLiteral("应为编号"));
            envelope.id = readInteger(in);
            break;
        case 1:
            envelope.op = in.checkedText();
            break;
        default: {
            // args is not decoded here. It must be a map, and skip() passes over it so that the
            // positions before and after give its extent.
            if (in.peek() != CborMajor::Map)
                fail(QStringLiteral("应为映射"));
            const char *start = in.position();
            in.skip();
            // The view points into the payload given to readRequestEnvelope, so that payload must
            // stay alive and unchanged while args is used.
            envelope.args = QByteArrayView(start, in.position() - start);
            break;
        }
        }
    }
    return envelope;
}

// The whole of cbor as one item read by readItem; nothing when it is not in the written form.
template<class ReadItem>
auto readWhole(QByteArrayView cbor, ReadItem readItem) -> std::optional<decltype(readItem(std::declval<CborCursor &>()))>
{
    try {
        CborCursor in(cbor);
        auto value = readItem(in);
        // Trailing bytes after the one item mean the input is not exactly the written form, so the
        // result is nothing rather than a partial read.
        if (!in.atEnd())
            return std::nullopt;
        return value;
    } catch (const ProtocolError &) {
        return std::nullopt;
    }
}

} // namespace

// ---- writing, member for member as WireFormat.cpp defines the forms -------------------------

void write(CborWriter &out, const ExecuteRequest &request)
{
    // Keys go out in a fixed order, with the map length matching the members written. The readers
    // accept any order.
    out.map(4);
    out.key("module");
    out.text(moduleName(request.module));
    out.key("provider");
    out.text(request.provider);
    out.key("commandText");
    out.text(request.commandText);
    out.key("params");
    writeParams(out, request.params);
}

void write(CborWriter &out, const RowChange &change)
{
    out.map(4);
    out.key("kind");
    // All three lists are written whatever the kind; an Insert, for example, still writes its old
    // and changed lists, because readChange expects four members.
    out.text(changeKindName(change.kind));
    out.key("old");
    write(out, change.oldValues);
    out.key("new");
    write(out, change.newValues);
    out.key("changed");
    write(out, change.changed);
}

void write(CborWriter &out, const Delta &delta)
{
    out.map(5);
    out.key("module");
    out.text(moduleName(delta.module));
    out.key("provider");
    out.text(delta.provider);
    out.key("columns");
    write(out, delta.columns);
    out.key("changes");
    write(out, delta.changes);
    out.key("maxErrors");
    // readInt on the reading side refuses any value outside int range.
    out.integer(delta.maxErrors);
}

void write(CborWriter &out, const BatchStep &step)
{
    // Any kind other than Apply is written as a three-member execute step, matching readStep's
    // count checks.
    if (step.kind == BatchStep::Apply) {
        out.map(2);
        out.key("kind");
        out.text(u"apply");
        out.key("delta");
        write(out, step.delta);
    } else {
        out.map(3);
        out.key("kind");
        out.text(u"execute");
        out.key("execute");
        write(out, step.execute);
        out.key("requireRows");
        out.boolean(step.requireRows);
    }
}

void write(CborWriter &out, const RefusedRow &row)
{
    out.map(3);
    out.key("change");
    out.integer(row.change);
    out.key("message");
    out.text(row.message);
    out.key("current");
    write(out, row.currentValues);
}

void write(CborWriter &out, const ApplyResult &result)
{
    out.map(4);
    out.key("committed");
    out.boolean(result.committed);
    out.key("refused");
    write(out, result.refused);
    out.key("written");
    write(out, result.written);
    out.key("columns");
    write(out, result.columns);
}

void write(CborWriter &out, const BatchResult &result)
{
    out.map(4);
    out.key("committed");
    out.boolean(result.committed);
    out.key("applies");
    write(out, result.applies);
    out.key("rowsAffected");
    write(out, result.rowsAffected);
    out.key("error");
    out.text(result.error);
}

QByteArray batchArgs(const QList<BatchStep> &steps)
{
    // A one-member map wrapping the step list, the form readBatchArgs reads back.
    QByteArray bytes;
    CborWriter out(bytes);
    out.map(1);
    out.key("steps");
    write(out, steps);
    return bytes;
}

std::optional<RequestEnvelope> readRequestEnvelope(QByteArrayView payload)
{
    // Each public reader is readWhole over its item reader, so any mismatch or trailing byte gives
    // nothing.
    return readWhole(payload, readEnvelopeFrom);
}

std::optional<Delta> readDelta(QByteArrayView cbor)
{
    return readWhole(cbor, readDeltaFrom);
}

std::optional<QList<BatchStep>> readBatchArgs(QByteArrayView cbor)
{
    return readWhole(cbor, readBatchArgsFrom);
}

std::optional<ApplyResult> readApplyResult(QByteArrayView cbor)
{
    return readWhole(cbor, readApplyResultFrom);
}

std::optional<BatchResult> readBatchResult(QByteArrayView cbor)
{
    return readWhole(cbor, readBatchResultFrom);
}

} // namespace lm::remote::wire
