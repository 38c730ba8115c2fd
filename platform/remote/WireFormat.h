#pragma once

#include "platform/remote/CborBytes.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteTypes.h"

#include <tuple>
#include <utility>

// The CBOR form of every value and structure a call carries (docs/protocol.md), one writer
// and one reader each; a structure's members are listed once (WireFormat.cpp) and both follow
// that list. write() never loses information the other side needs; read() takes maps with
// their members in any order, skips members it does not know, gives a missing one its
// default, and throws ProtocolError for anything else, so hostile input cannot reach a
// session half-formed. Fetched rows have a streaming form of their own (RowSetStream.h).
namespace lm::remote::wire {

inline void write(CborWriter &out, const QString &text) { out.text(text); }
inline void write(CborWriter &out, const QVariant &value) { out.value(value); }
inline void write(CborWriter &out, bool value) { out.boolean(value); }
inline void write(CborWriter &out, qint64 value) { out.integer(value); }
inline void write(CborWriter &out, int value) { out.integer(value); }
inline void write(CborWriter &out, const QByteArray &bytes) { out.bytes(bytes); }
void write(CborWriter &out, const QVariantMap &map);
void write(CborWriter &out, Module module);
void write(CborWriter &out, ChangeKind kind);
void write(CborWriter &out, FieldType type);
void write(CborWriter &out, LoginResult::Outcome outcome);
void write(CborWriter &out, const ColumnInfo &column);
void write(CborWriter &out, const FetchRequest &request);
void write(CborWriter &out, const ExecuteRequest &request);
void write(CborWriter &out, const RowChange &change);
void write(CborWriter &out, const Delta &delta);
void write(CborWriter &out, const BatchStep &step);
void write(CborWriter &out, const RefusedRow &row);
void write(CborWriter &out, const ApplyResult &result);
void write(CborWriter &out, const BatchResult &result);
void write(CborWriter &out, const AccountSetInfo &info);
void write(CborWriter &out, const LoginResult &result);

// Rows and text lists are lists too.
template<class T>
void write(CborWriter &out, const QList<T> &list)
{
    out.array(quint64(list.size()));
    for (const T &item : list)
        write(out, item);
}

// An item already encoded, written as it is.
struct Encoded
{
    QByteArrayView bytes;
};
inline void write(CborWriter &out, Encoded item) { out.raw(item.bytes); }

template<class T>
QByteArray toCbor(const T &value)
{
    QByteArray bytes;
    CborWriter out(bytes);
    write(out, value);
    return bytes;
}

void read(CborCursor &in, QString &out);
void read(CborCursor &in, bool &out);
void read(CborCursor &in, qint64 &out);
void read(CborCursor &in, int &out);
void read(CborCursor &in, QByteArray &out);
// Any value write(QVariant) writes: a scalar, or lists and text-keyed maps of values.
void read(CborCursor &in, QVariant &out);
void read(CborCursor &in, QVariantMap &out);
void read(CborCursor &in, Module &out);
void read(CborCursor &in, ChangeKind &out);
void read(CborCursor &in, FieldType &out);
void read(CborCursor &in, LoginResult::Outcome &out);
void read(CborCursor &in, ColumnInfo &out);
void read(CborCursor &in, FetchRequest &out);
void read(CborCursor &in, ExecuteRequest &out);
void read(CborCursor &in, RowChange &out);
void read(CborCursor &in, Delta &out);   // also checks row widths against the columns
void read(CborCursor &in, BatchStep &out);
void read(CborCursor &in, RefusedRow &out);
void read(CborCursor &in, ApplyResult &out);
void read(CborCursor &in, BatchResult &out);
void read(CborCursor &in, AccountSetInfo &out);
void read(CborCursor &in, LoginResult &out);

template<class T>
void read(CborCursor &in, QList<T> &out)
{
    const quint64 count = in.expect(CborMajor::Array, "应为数组");
    out.clear();
    // An announced length only bounds the reservation; the bytes decide the reading.
    out.reserve(qsizetype(qMin(count, in.remaining())));
    for (quint64 i = 0; i < count; ++i) {
        T item;
        read(in, item);
        out.append(std::move(item));
    }
}

// The whole of cbor as one T, nothing after it; throws ProtocolError.
template<class T>
T fromCbor(QByteArrayView cbor)
{
    CborCursor in(cbor);
    T value;
    read(in, value);
    if (!in.atEnd())
        fail(QStringLiteral("之后有多余的字节"));
    return value;
}

// ---- maps of named members ------------------------------------------------------------------

// One named member of a map: a reference to its value (written from it, read into it; a
// missing member leaves it as it was), or a small value that holds such a reference.
template<class Ref>
struct Member
{
    const char *key;
    Ref value;
};
template<class T>
Member<T> member(const char *key, T &&value)
{
    return {key, std::forward<T>(value)};
}

template<class... Ref>
void writeMembers(CborWriter &out, const Member<Ref> &...members)
{
    out.map(sizeof...(Ref));
    ((out.key(members.key), write(out, members.value)), ...);
}

// An encoded map of the members: a request's arguments.
template<class... Ref>
QByteArray mapOf(const Member<Ref> &...members)
{
    QByteArray bytes;
    CborWriter out(bytes);
    writeMembers(out, members...);
    return bytes;
}

// Reads a map member by member: readMember(key) reads the value of a member it knows and
// returns true, or returns false and the value is skipped.
template<class ReadMember>
void readMap(CborCursor &in, ReadMember readMember)
{
    const quint64 count = in.expect(CborMajor::Map, "应为映射");
    for (quint64 i = 0; i < count; ++i) {
        const QByteArrayView key = in.checkedUtf8();
        if (!readMember(key))
            in.skip();
    }
}

template<class... Ref>
void readMembers(CborCursor &in, Member<Ref>... members)
{
    readMap(in, [&](QByteArrayView key) {
        const auto readOne = [&](auto &m) {
            if (key != QByteArrayView(m.key))
                return false;
            try {
                read(in, m.value);
            } catch (const ProtocolError &e) {
                fail(QString::fromLatin1(m.key) + QStringLiteral(": ") + e.message());
            }
            return true;
        };
        return (readOne(members) || ...);
    });
}

// The members of an encoded map (a request's arguments); empty bytes are an empty map.
template<class... Ref>
void readArgs(QByteArrayView cbor, Member<Ref>... members)
{
    if (cbor.isEmpty())
        return;
    CborCursor in(cbor);
    readMembers(in, members...);
    if (!in.atEnd())
        fail(QStringLiteral("之后有多余的字节"));
}

} // namespace lm::remote::wire
