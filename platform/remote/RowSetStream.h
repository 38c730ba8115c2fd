#pragma once

#include "platform/core/DataTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// Fetched rows in CBOR, written and read directly rather than through a QCborValue tree: a
// fetch can carry hundreds of thousands of values and is the one call where the difference
// is felt. The form is { "columns": [column...], "rows": [[value...]...] } with definite
// lengths, and every value in a row a scalar (null, boolean, number, text, bytes).
namespace lm::remote::wire {

enum class CborMajor : quint8;

QByteArray encodeRowSet(const RowSet &rows);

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

    // The row set: the columns, then the rows written so far. Takes the rows: the writer is
    // empty afterwards.
    QByteArray finish(const QList<ColumnInfo> &columns);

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

// Throws ProtocolError for anything that is not such a map, or a row whose width does not
// match the columns.
RowSet decodeRowSet(const QByteArray &cbor);

} // namespace lm::remote::wire
