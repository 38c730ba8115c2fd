/*
 * Implements the CBOR readers and writers declared in WireFormat.h for scalars, enumerators and
 * structures. Each structure's members are listed once, by a fieldsOf overload that returns a
 * tuple of Members bound to the object; writeFields feeds that tuple to writeMembers, and
 * readFields feeds it to readMembers, so a change to one list changes both directions. Every
 * reader checks the CBOR major type and fails on a mismatch. Readers also cap reservations at the
 * bytes left and limit nesting depth. After a Delta or an ApplyResult is read, its row widths are
 * checked against its column list. Enumerators travel as names looked up in small tables.
 */
#include "platform/remote/WireFormat.h"

#include "platform/remote/RowSetStream.h"

#include <concepts>
#include <limits>

namespace lm::remote::wire {

namespace {

// Rows of a change set or a result: written as any list, read with scalar values only.
template<class R>
struct Scalars
{
    // A reference into the structure being written or read. The wrapper itself is a temporary that
    // member() stores by value, so reading through it still fills the caller's row.
    R &rows;   // a Row or a list of them
};
template<class R>
Scalars<R> scalars(R &rows) { return {rows}; }

// Writing needs no restriction, so it goes to the generic Row or list writer.
template<class R>
void write(CborWriter &out, Scalars<R> rows) { write(out, rows.rows); }

Row readRow(CborCursor &in)
{
    // expect checks the major type and returns the announced element count, which nothing has
    // bounded yet.
    const quint64 width = in.expect(CborMajor::Array, "应为数组");
    Row row;
    // The reservation is capped at the bytes still unread. A width of 2^40 with ten bytes left
    // reserves ten slots, and the loop then fails as soon as the data runs out.
    row.reserve(qsizetype(qMin(width, in.remaining())));
    for (quint64 i = 0; i < width; ++i)
        row.append(in.checkedValue());
    return row;
}

// Replaces the target row outright, so no values from a previous read survive.
void read(CborCursor &in, Scalars<Row> row) { row.rows = readRow(in); }

void read(CborCursor &in, Scalars<QList<Row>> rows)
{
    const quint64 count = in.expect(CborMajor::Array, "应为数组");
    // Cleared first because the target may already hold rows.
    rows.rows.clear();
    rows.rows.reserve(qsizetype(qMin(count, in.remaining())));
    for (quint64 i = 0; i < count; ++i)
        rows.rows.append(readRow(in));
}

// Rows of a change set or a result must be as wide as their column list, so that no
// receiver ever indexes past a row's end.
void checkWidth(const Row &row, qsizetype width, const char *what)
{
    // fail throws ProtocolError, so the whole read is abandoned rather than kept with a short or
    // long row.
    if (row.size() != width)
        fail(QStringLiteral("%1: 有 %2 个值，应有 %3 个").arg(QLatin1StringView(what)).arg(row.size()).arg(width));
}

// Deeper than any value a client sends; the limit keeps hostile nesting off the stack.
constexpr int MaxDepth = 64;

QVariant readAny(CborCursor &in, int depth)
{
    // Depth is 0 for the outermost value and grows by one per enclosing array or map. A value
    // nested 64 levels deep is still read; one at 65 fails before any recursion uses more stack.
    if (depth > MaxDepth)
        fail(QStringLiteral("嵌套过深"));
    switch (in.peek()) {
    case CborMajor::Array: {
        const quint64 count = in.expect(CborMajor::Array, "应为数组");
        QVariantList list;
        list.reserve(qsizetype(qMin(count, in.remaining())));
        for (quint64 i = 0; i < count; ++i)
            list.append(readAny(in, depth + 1));
        return list;
    }
    // No reservation here. If a key repeats, insert keeps the last value read for it.
    case CborMajor::Map: {
        const quint64 count = in.expect(CborMajor::Map, "应为映射");
        QVariantMap map;
        for (quint64 i = 0; i < count; ++i) {
            // A non-text key fails instead of being converted, because QVariantMap needs string
            // keys.
            if (in.peek() != CborMajor::Text)
                fail(QStringLiteral("映射的键应为文本"));
            const QString key = in.checkedText();
            map.insert(key, readAny(in, depth + 1));
        }
        return map;
    }
    default:
        // Every major type other than array and map is left to checkedValue, so scalars never
        // recurse.
        return in.checkedValue();
    }
}

// Names that stand for enumerators on the wire.
template<class E, size_t N>
void writeName(CborWriter &out, E value, const std::pair<E, const char16_t *> (&names)[N])
{
    // A linear search, which is enough for tables of two or three entries.
    for (const auto &[e, name] : names) {
        if (e == value)
            return out.text(QStringView(name));
    }
    // A value missing from the table is written as empty text. None of these tables has an empty
    // name, so readName would reject it.
    out.text(QStringView());
}

template<class E, size_t N>
void readName(CborCursor &in, E &out, const std::pair<E, const char16_t *> (&names)[N], const QString &what)
{
    const QString name = in.checkedText();
    for (const auto &[e, text] : names) {
        if (name == QStringView(text)) {
            out = e;
            return;
        }
    }
    // An unknown name fails with the kind of enumerator and the name that was received.
    fail(QStringLiteral("未知的%1 %2").arg(what, name));
}

const std::pair<Module, const char16_t *> moduleNames[] = {{Module::Datas, u"Datas"}, {Module::DatasBb, u"DatasBb"}};
const std::pair<ChangeKind, const char16_t *> changeKindNames[] = {
    {ChangeKind::Insert, u"insert"}, {ChangeKind::Modify, u"modify"}, {ChangeKind::Delete, u"delete"}};
const std::pair<LoginResult::Outcome, const char16_t *> outcomeNames[] = {
    {LoginResult::LoggedIn, u"ok"}, {LoginResult::NoSuchUser, u"noSuchUser"}, {LoginResult::WrongPassword, u"wrongPassword"}};

// ---- the members of each structure, in the order they are written --------------------------

// The structure T, or T read-only.
template<class C, class T>
concept Is = std::same_as<std::remove_const_t<C>, T>;

// Is<C> accepts both C and const C, so one overload serves writing (const) and reading (mutable).
// member() forwards lvalue members as references, so the tuple points into c.
template<Is<ColumnInfo> C>
auto fieldsOf(C &c)
{
    return std::tuple(member("name", c.name), member("type", c.type), member("declaredType", c.declaredType),
                      member("size", c.size), member("nullable", c.nullable), member("readOnly", c.readOnly));
}

template<Is<FetchRequest> R>
auto fieldsOf(R &r)
{
    return std::tuple(member("module", r.module), member("provider", r.provider), member("commandText", r.commandText),
                      member("params", r.params), member("packetSize", r.packetSize));
}

template<Is<ExecuteRequest> R>
auto fieldsOf(R &r)
{
    return std::tuple(member("module", r.module), member("provider", r.provider), member("commandText", r.commandText),
                      member("params", r.params));
}

template<Is<RowChange> C>
auto fieldsOf(C &c)
{
    // The old and new values go through Scalars, so each one is read with checkedValue rather than
    // readAny.
    return std::tuple(member("kind", c.kind), member("old", scalars(c.oldValues)), member("new", scalars(c.newValues)),
                      member("changed", c.changed));
}

template<Is<Delta> D>
auto fieldsOf(D &d)
{
    return std::tuple(member("module", d.module), member("provider", d.provider), member("columns", d.columns),
                      member("changes", d.changes), member("maxErrors", d.maxErrors));
}

template<Is<RefusedRow> R>
auto fieldsOf(R &r)
{
    return std::tuple(member("change", r.change), member("message", r.message), member("current", scalars(r.currentValues)));
}

template<Is<ApplyResult> R>
auto fieldsOf(R &r)
{
    return std::tuple(member("committed", r.committed), member("refused", r.refused), member("written", scalars(r.written)),
                      member("columns", r.columns));
}

template<Is<BatchResult> R>
auto fieldsOf(R &r)
{
    return std::tuple(member("committed", r.committed), member("applies", r.applies),
                      member("rowsAffected", r.rowsAffected), member("error", r.error));
}

template<Is<AccountSetInfo> I>
auto fieldsOf(I &i)
{
    return std::tuple(member("code", i.code), member("name", i.name), member("company", i.company));
}

template<Is<LoginResult> L>
auto fieldsOf(L &l)
{
    return std::tuple(member("outcome", l.outcome), member("user", l.user));
}

template<class T>
void writeFields(CborWriter &out, const T &value)
{
    // The map is written with every member in tuple order, including members that still hold their
    // defaults.
    std::apply([&](const auto &...members) { writeMembers(out, members...); }, fieldsOf(value));
}

// Reads into value, which starts from its defaults.
template<class T>
void readFields(CborCursor &in, T &value)
{
    // Reset first because readMembers leaves a missing member untouched. Without the reset, an
    // absent key would keep whatever the object held before.
    value = T();
    // The members are taken by value here. Each one holds a reference, or a Scalars that holds
    // one, so the copies still write into value.
    std::apply([&](auto... members) { readMembers(in, members...); }, fieldsOf(value));
}

} // namespace

// ---- values ---------------------------------------------------------------------------------

void write(CborWriter &out, const QVariantMap &map)
{
    // QVariantMap iterates in sorted key order, so equal maps always encode to identical bytes.
    out.map(quint64(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        out.text(it.key());
        out.value(it.value());
    }
}

void read(CborCursor &in, QString &out)
{
    if (in.peek() != CborMajor::Text)
        fail(QStringLiteral("应为文本"));
    out = in.checkedText();
}

void read(CborCursor &in, bool &out)
{
    // In CBOR, the initial byte 0xF4 is false and 0xF5 is true. Any other byte, including other
    // simple values, is refused before anything is consumed.
    const quint8 initial = in.peekInitial();
    if (initial != 0xF4 && initial != 0xF5)
        fail(QStringLiteral("应为布尔值"));
    // The whole boolean is its initial byte, so skipping it consumes the value.
    in.skip();
    out = initial == 0xF5;
}

void read(CborCursor &in, qint64 &out)
{
    // Both integer major types are accepted, so negative numbers are read as well.
    if (in.peek() != CborMajor::Unsigned && in.peek() != CborMajor::Negative)
        fail(QStringLiteral("应为整数"));
    out = in.checkedValue().toLongLong();
}

void read(CborCursor &in, int &out)
{
    qint64 value;
    read(in, value);
    // Narrowing is checked rather than truncated. For example, 2147483648 fails here instead of
    // wrapping to a negative int.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        fail(QStringLiteral("超出范围"));
    out = int(value);
}

void read(CborCursor &in, QByteArray &out)
{
    if (in.peek() != CborMajor::Bytes)
        fail(QStringLiteral("应为字节串"));
    out = in.checkedValue().toByteArray();
}

void read(CborCursor &in, QVariant &out)
{
    // Starts at depth 0, so any value read here is subject to the nesting limit.
    out = readAny(in, 0);
}

void read(CborCursor &in, QVariantMap &out)
{
    // Checked up front because toMap of a non-map would quietly give an empty map.
    if (in.peek() != CborMajor::Map)
        fail(QStringLiteral("应为映射"));
    out = readAny(in, 0).toMap();
}

void write(CborWriter &out, Module module) { writeName(out, module, moduleNames); }
void read(CborCursor &in, Module &out) { readName(in, out, moduleNames, QStringLiteral("模块")); }
void write(CborWriter &out, ChangeKind kind) { writeName(out, kind, changeKindNames); }
void read(CborCursor &in, ChangeKind &out) { readName(in, out, changeKindNames, QStringLiteral("修改类型")); }
void write(CborWriter &out, LoginResult::Outcome outcome) { writeName(out, outcome, outcomeNames); }
void read(CborCursor &in, LoginResult::Outcome &out) { readName(in, out, outcomeNames, QStringLiteral("登录结果")); }

void write(CborWriter &out, FieldType type)
{
    out.text(fieldTypeName(type));
}

void read(CborCursor &in, FieldType &out)
{
    out = fieldTypeFromName(in.checkedText());
}

// ---- structures -----------------------------------------------------------------------------

void write(CborWriter &out, const ColumnInfo &column) { writeFields(out, column); }
// A missing member keeps the ColumnInfo default.
void read(CborCursor &in, ColumnInfo &out) { readFields(in, out); }

void write(CborWriter &out, const FetchRequest &request) { writeFields(out, request); }
void read(CborCursor &in, FetchRequest &out) { readFields(in, out); }

void write(CborWriter &out, const ExecuteRequest &request) { writeFields(out, request); }
void read(CborCursor &in, ExecuteRequest &out) { readFields(in, out); }

void write(CborWriter &out, const RowChange &change) { writeFields(out, change); }
void read(CborCursor &in, RowChange &out) { readFields(in, out); }

void write(CborWriter &out, const Delta &delta) { writeFields(out, delta); }

void read(CborCursor &in, Delta &out)
{
    // The whole delta is decoded first, then each change is checked against the column count.
    readFields(in, out);
    const qsizetype width = out.columns.size();
    for (const RowChange &change : std::as_const(out.changes)) {
        // An insert carries no old values and a delete carries no new ones, so only the side a
        // kind uses is checked. For example, with 3 columns, a modify whose new row has 2 values
        // fails, and so does one whose changed flags number anything but 3.
        if (change.kind != ChangeKind::Insert)
            checkWidth(change.oldValues, width, "old");
        if (change.kind != ChangeKind::Delete)
            checkWidth(change.newValues, width, "new");
        if (change.kind == ChangeKind::Modify && change.changed.size() != width)
            fail(QStringLiteral("changed: 有 %1 个标记，应有 %2 个").arg(change.changed.size()).arg(width));
    }
}

// A step holds the members of its kind only.
void write(CborWriter &out, const BatchStep &step)
{
    // Any kind other than Apply is written as an execute step.
    if (step.kind == BatchStep::Apply)
        writeMembers(out, member("kind", QStringLiteral("apply")), member("delta", step.delta));
    else
        writeMembers(out, member("kind", QStringLiteral("execute")), member("execute", step.execute),
                     member("requireRows", step.requireRows));
}

void read(CborCursor &in, BatchStep &out)
{
    // All four members are read whatever the kind, and only the string decides which kind the step
    // becomes. A missing kind leaves the string empty and fails below.
    out = BatchStep();
    QString kind;
    readMembers(in, member("kind", kind), member("delta", out.delta), member("execute", out.execute),
                member("requireRows", out.requireRows));
    if (kind == QLatin1String("apply"))
        out.kind = BatchStep::Apply;
    else if (kind == QLatin1String("execute"))
        out.kind = BatchStep::Execute;
    else
        fail(QStringLiteral("未知的批处理步骤 %1").arg(kind));
}

void write(CborWriter &out, const RefusedRow &row) { writeFields(out, row); }
void read(CborCursor &in, RefusedRow &out) { readFields(in, out); }

void write(CborWriter &out, const ApplyResult &result) { writeFields(out, result); }

void read(CborCursor &in, ApplyResult &out)
{
    readFields(in, out);
    // An empty written row is allowed whatever the width. Any non-empty row must match the column
    // count.
    for (const Row &row : std::as_const(out.written)) {
        if (!row.isEmpty())
            checkWidth(row, out.columns.size(), "written");
    }
}

void write(CborWriter &out, const BatchResult &result) { writeFields(out, result); }
void read(CborCursor &in, BatchResult &out) { readFields(in, out); }

void write(CborWriter &out, const AccountSetInfo &info) { writeFields(out, info); }
void read(CborCursor &in, AccountSetInfo &out) { readFields(in, out); }

void write(CborWriter &out, const LoginResult &result) { writeFields(out, result); }
void read(CborCursor &in, LoginResult &out) { readFields(in, out); }

} // namespace lm::remote::wire
