#pragma once

#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteService.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

// CBOR form of every value and structure a RemoteService call carries. encode() never loses
// information the other side needs; decode() checks shape and types and throws ProtocolError
// for anything else, so hostile input cannot reach a session half-formed.
namespace lm::remote::wire {

// A single value: null (an invalid QVariant), bool, integer, double, text, bytes, and lists
// and text-keyed maps of those. Dates travel as their canonical text. Any other type throws
// DataError before anything is sent.
QCborValue encode(const QVariant &value);
void decode(const QCborValue &cbor, QVariant &out);

QCborValue encode(bool value);
QCborValue encode(qint64 value);
QCborValue encode(const QString &value);
QCborValue encode(const QByteArray &value);
QCborValue encode(const QVariantMap &map);
void decode(const QCborValue &cbor, bool &out);
void decode(const QCborValue &cbor, qint64 &out);
void decode(const QCborValue &cbor, QString &out);
void decode(const QCborValue &cbor, QByteArray &out);
void decode(const QCborValue &cbor, QVariantMap &out);

QCborValue encode(Module module);
void decode(const QCborValue &cbor, Module &out);

QCborValue encode(const ColumnInfo &column);
void decode(const QCborValue &cbor, ColumnInfo &out);
// Fetched rows have a streaming form of their own (RowSetStream.h).

QCborValue encode(const FetchRequest &request);
void decode(const QCborValue &cbor, FetchRequest &out);
QCborValue encode(const ExecuteRequest &request);
void decode(const QCborValue &cbor, ExecuteRequest &out);

QCborValue encode(const RowChange &change);
void decode(const QCborValue &cbor, RowChange &out);
QCborValue encode(const Delta &delta);
void decode(const QCborValue &cbor, Delta &out);   // also checks row widths against the columns

QCborValue encode(const RefusedRow &row);
void decode(const QCborValue &cbor, RefusedRow &out);
QCborValue encode(const ApplyResult &result);
void decode(const QCborValue &cbor, ApplyResult &out);

QCborValue encode(const BatchStep &step);
void decode(const QCborValue &cbor, BatchStep &out);
QCborValue encode(const BatchResult &result);
void decode(const QCborValue &cbor, BatchResult &out);

QCborValue encode(const AccountSetInfo &info);
void decode(const QCborValue &cbor, AccountSetInfo &out);

// Rows are lists of values, so Row and QVariantList take this path too.
template<class T>
QCborValue encode(const QList<T> &list)
{
    QCborArray array;
    for (const T &item : list)
        array.append(encode(item));
    return array;
}

[[noreturn]] void fail(const QString &what);

template<class T>
void decode(const QCborValue &cbor, QList<T> &out)
{
    if (!cbor.isArray())
        fail(QStringLiteral("应为数组"));
    const QCborArray array = cbor.toArray();
    out.clear();
    out.reserve(array.size());
    for (const QCborValue &item : array) {
        T value;
        decode(item, value);
        out.append(std::move(value));
    }
}

template<class T>
T decodeAs(const QCborValue &cbor)
{
    T value;
    decode(cbor, value);
    return value;
}

// Reads a member of a request or result map; a missing member gives the default value.
template<class T>
T member(const QCborMap &map, const char *key, const T &missing = T())
{
    const QCborValue value = map.value(QLatin1StringView(key));
    if (value.isUndefined())
        return missing;
    try {
        return decodeAs<T>(value);
    } catch (const ProtocolError &e) {
        fail(QLatin1StringView(key) + QStringLiteral(": ") + e.message());
    }
}

} // namespace lm::remote::wire
