#pragma once

#include "platform/remote/RemoteTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// Fetched rows in CBOR, written as the database reads them and read with the least work: a
// fetch can carry hundreds of thousands of values and is the one call where the difference
// is felt. The form of a packet is { "columns": [column...], "rows": [[value...]...],
// "cursor": int } with definite lengths, and every value in a row a scalar (null, boolean,
// number, text, bytes).
namespace lm::remote::wire {

enum class CborMajor : quint8;
class CborCursor;
class CborWriter;

QByteArray encodeFetchPacket(const FetchPacket &packet);
// Throws ProtocolError for anything that is not such a map, or a row whose width does not
// match the columns. A missing cursor is 0.
FetchPacket decodeFetchPacket(QByteArrayView cbor);
// The same inside a larger message.
void write(CborWriter &out, const FetchPacket &packet);
void read(CborCursor &in, FetchPacket &out);
// A row set inside a larger message (a login's user): a packet that ends its result.
void write(CborWriter &out, const RowSet &rows);
void read(CborCursor &in, RowSet &out);

// Writes the same form value by value, so that rows can go from where they are read (the
// database) into a message without being built as Rows first.
class RowSetWriter
{
public:
    RowSetWriter();

    void beginRow(qsizetype width);   // then `width` values
    void appendNull();
    void appendInteger(qint64 value);
    void appendDouble(double value);
    void appendText(QStringView text);
    // Text as UTF-8 from a source that does not promise it is valid: written as QString would
    // read it, so invalid sequences are replaced and a leading byte order mark is dropped.
    void appendUtf8(QByteArrayView utf8);
    void appendBytes(QByteArrayView bytes);
    void appendValue(const QVariant &value);   // any value a Row holds

    // The packet: the columns, the rows written so far and the cursor. Takes the rows: the
    // writer is empty afterwards.
    QByteArray finish(const QList<ColumnInfo> &columns, qint64 cursor);

private:
    // Where the next `bytes` bytes go.
    char *room(qsizetype bytes)
    {
        if (m_size + bytes > m_buffer.size())
            grow(bytes);
        return m_data + m_size;
    }
    void grow(qsizetype bytes);
    void appendHead(CborMajor major, quint64 argument);
    void appendRaw(QByteArrayView bytes);

    // Room for the start of the row set (map, columns), then the rows: a large result is
    // never copied to put the columns in front of it.
    QByteArray m_buffer;
    char *m_data;
    qsizetype m_size;   // bytes used, the room at the front included
    quint64 m_count = 0;
};

} // namespace lm::remote::wire
