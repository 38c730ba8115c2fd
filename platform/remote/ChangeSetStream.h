#pragma once

#include "platform/remote/CborBytes.h"
#include "platform/remote/RemoteService.h"

#include <optional>

// Change sets, batches and their results written and read straight from bytes: every save
// sends them, and building QCborValue trees for them cost more than the save's own database
// work. Writing gives the bytes the general encoding (WireFormat.h) defines for them.
// Reading takes the form writing produces (members in any order, each once and no others,
// definite lengths, scalar values, text that QString reads back unchanged) and gives what
// the general decode() gives for it; for anything else it gives nothing, and the caller
// leaves the bytes to decode(), which reads every other form or names the fault.
namespace lm::remote::wire {

void write(CborWriter &out, const ExecuteRequest &request);
void write(CborWriter &out, const RowChange &change);
void write(CborWriter &out, const Delta &delta);
void write(CborWriter &out, const BatchStep &step);
void write(CborWriter &out, const RefusedRow &row);
void write(CborWriter &out, const ApplyResult &result);
void write(CborWriter &out, const BatchResult &result);

inline void write(CborWriter &out, const QString &text) { out.text(text); }
inline void write(CborWriter &out, const QVariant &value) { out.value(value); }
inline void write(CborWriter &out, bool value) { out.boolean(value); }
inline void write(CborWriter &out, qint64 value) { out.integer(value); }

// Rows are lists of values, so Row and QStringList take this path too.
template<class T>
void write(CborWriter &out, const QList<T> &list)
{
    out.array(quint64(list.size()));
    for (const T &item : list)
        write(out, item);
}

template<class T>
QByteArray toCbor(const T &value)
{
    QByteArray bytes;
    CborWriter out(bytes);
    write(out, value);
    return bytes;
}

// The arguments of a batch request: { "steps": [step...] }.
QByteArray batchArgs(const QList<BatchStep> &steps);

// A request as our client writes it: { "id", "op", "args": {...} } and nothing after it.
struct RequestEnvelope
{
    qint64 id = 0;
    QString op;
    QByteArrayView args;   // the encoded arguments, inside the payload
};
std::optional<RequestEnvelope> readRequestEnvelope(QByteArrayView payload);

std::optional<Delta> readDelta(QByteArrayView cbor);
std::optional<QList<BatchStep>> readBatchArgs(QByteArrayView cbor);
std::optional<ApplyResult> readApplyResult(QByteArrayView cbor);
std::optional<BatchResult> readBatchResult(QByteArrayView cbor);

} // namespace lm::remote::wire
