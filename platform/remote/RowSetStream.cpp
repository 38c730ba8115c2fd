/*
 * Encodes and decodes fetch packets in CBOR. RowSetWriter appends each row's array head and values
 * straight into one buffer behind a reserved front room. finish() then writes the map head,
 * columns, cursor and row count into that room and hands over the buffer, so the rows are not
 * copied. encodeFetchPacket feeds a FetchPacket's rows through the writer. read() decodes the map
 * and checks each row's width against the columns read before it. The RowSet overloads carry a row
 * set as a packet with cursor 0.
 */
#include "platform/remote/RowSetStream.h"

#include "platform/remote/CborBytes.h"
#include "platform/remote/WireFormat.h"

#include <QtEndian>

#include <cstring>

// Rows are written and read byte by byte (CborBytes.h): a large fetch would otherwise spend more
// time in the codec than in the database.
namespace lm::remote::wire {

namespace {
// Kept free at the front of a writer's buffer for what precedes the rows.
constexpr qsizetype FrontRoom = 4096;
}

// m_size starts at FrontRoom, so the first row byte lands at that offset, with 64 KiB ready for
// rows behind it.
RowSetWriter::RowSetWriter()
    : m_buffer(FrontRoom + 64 * 1024, Qt::Uninitialized)
    , m_data(m_buffer.data())
    , m_size(FrontRoom)
{
}

void RowSetWriter::grow(qsizetype bytes)
{
    // Doubles the buffer, or grows to exactly what is needed when one append needs more. For
    // example, size 69632, used 69630 and a 9-byte request give 139264. m_data is taken again
    // because resize may move the storage.
    m_buffer.resize(qMax(2 * m_buffer.size(), m_size + bytes));
    m_data = m_buffer.data();
}

void RowSetWriter::appendHead(CborMajor major, quint64 argument)
{
    // Nine bytes is the most a head can take: one lead byte plus an eight-byte argument. putHead
    // returns a pointer past what it wrote, so m_size grows by the head's real length.
    char *out = room(9);
    m_size += putHead(out, major, argument) - out;
}

void RowSetWriter::appendRaw(QByteArrayView bytes)
{
    // An empty view may carry a null data pointer, which std::memcpy must not be given even for
    // zero bytes.
    if (bytes.isEmpty())
        return;
    std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
    m_size += bytes.size();
}

void RowSetWriter::beginRow(qsizetype width)
{
    appendHead(CborMajor::Array, quint64(width));
    // m_count counts rows, not values, and finish() writes it as the length of the rows array.
    // Each beginRow must therefore be followed by exactly `width` appends.
    ++m_count;
}

void RowSetWriter::appendNull()
{
    *room(1) = char(0xF6);
    ++m_size;
}

void RowSetWriter::appendInteger(qint64 value)
{
    // A negative n goes out as ~n under the negative major type: -1 becomes 0 and -500 becomes
    // 499.
    if (value >= 0)
        appendHead(CborMajor::Unsigned, quint64(value));
    else
        appendHead(CborMajor::Negative, ~quint64(value));
}

void RowSetWriter::appendDouble(double value)
{
    // One lead byte, then the double's eight bytes in big-endian order: nine bytes in all.
    char *out = room(9);
    out[0] = char(0xFB);
    qToBigEndian(value, out + 1);
    m_size += 9;
}

void RowSetWriter::appendText(QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    appendHead(CborMajor::Text, quint64(utf8.size()));
    appendRaw(utf8);
}

void RowSetWriter::appendUtf8(QByteArrayView utf8)
{
    // Bytes that would read back unchanged are copied as they are. Anything else goes through
    // QString, so the text on the wire is what a QString reader would have seen.
    if (!readsBackUnchanged(utf8)) {
        appendText(QString::fromUtf8(utf8));
        return;
    }
    appendHead(CborMajor::Text, quint64(utf8.size()));
    appendRaw(utf8);
}

void RowSetWriter::appendBytes(QByteArrayView bytes)
{
    appendHead(CborMajor::Bytes, quint64(bytes.size()));
    appendRaw(bytes);
}

void RowSetWriter::appendValue(const QVariant &value)
{
    QByteArray encoded;
    // Any value type goes through the general CborWriter into a temporary and is then copied in.
    // The typed append methods skip that step.
    CborWriter(encoded).value(value);
    appendRaw(encoded);
}

QByteArray RowSetWriter::finish(const QList<ColumnInfo> &columns, qint64 cursor)
{
    // The front is built only now, because the row count is not known before finish().
    QByteArray front;
    CborWriter writer(front);
    writer.map(3);
    writer.key("columns");
    write(writer, columns);
    writer.key("cursor");
    writer.integer(cursor);
    writer.key("rows");
    writer.array(m_count);

    QByteArray result;
    // When the front fits the reserved room, it goes right before the rows. For example, a
    // 300-byte front starts at 4096 - 300 = 3796, and the unused bytes before it are removed. A
    // larger front is followed by a copy of the rows.
    if (front.size() <= FrontRoom) {
        const qsizetype start = FrontRoom - front.size();
        std::memcpy(m_data + start, front.constData(), size_t(front.size()));
        m_buffer.resize(m_size);
        m_buffer.remove(0, start);   // moves the start, copies nothing
        result = std::move(m_buffer);
    } else {
        result = front;
        result.append(m_data + FrontRoom, m_size - FrontRoom);
    }
    // The writer restarts with only the front room and grows again on the next row.
    m_buffer = QByteArray(FrontRoom, Qt::Uninitialized);
    m_data = m_buffer.data();
    m_size = FrontRoom;
    m_count = 0;
    return result;
}

QByteArray encodeFetchPacket(const FetchPacket &packet)
{
    RowSetWriter writer;
    for (const Row &row : packet.rows.rows) {
        writer.beginRow(row.size());
        for (const QVariant &value : row)
            writer.appendValue(value);
    }
    return writer.finish(packet.rows.columns, packet.cursor);
}

void write(CborWriter &out, const FetchPacket &packet)
{
    out.raw(encodeFetchPacket(packet));
}

void read(CborCursor &in, FetchPacket &out)
{
    out = FetchPacket();
    RowSet &result = out.rows;
    // Texts repeat down the columns; the reader shares them while the message lives.
    TextReuse texts;
    bool columnsRead = false;
    readMap(in, [&](QByteArrayView key) {
        if (key == "columns") {
            read(in, result.columns);
            columnsRead = true;
        } else if (key == "cursor") {
            read(in, out.cursor);
        } else if (key == "rows") {
            // The columns come first: a row is as wide as they are before any value of it is
            // built, whatever width a damaged or hostile answer announces.
            if (!columnsRead)
                fail(QStringLiteral("rows: 应在 columns 之后"));
            const quint64 count = in.expect(CborMajor::Array, "rows: 应为数组");
            // An announced length only bounds the reservation; the bytes decide the reading.
            result.rows.reserve(qsizetype(qMin(count, in.remaining())));
            for (quint64 i = 0; i < count; ++i) {
                const quint64 width = in.expect(CborMajor::Array, "rows: 每行应为数组");
                // Every row needs exactly one value per column, so a packet without columns can
                // only hold empty rows.
                if (width != quint64(result.columns.size()))
                    fail(QStringLiteral("rows: 有 %1 个值，应有 %2 个").arg(width).arg(result.columns.size()));
                // The row is sized once and filled through its data pointer. Texts are read
                // through the packet-wide TextReuse.
                Row row(static_cast<qsizetype>(width));
                QVariant *values = row.data();
                for (quint64 j = 0; j < width; ++j)
                    values[j] = in.value(texts);
                result.rows.append(std::move(row));
            }
        } else {
            return false;
        }
        return true;
    });
}

void write(CborWriter &out, const RowSet &rows)
{
    // Cursor 0 marks the rows as a complete result.
    write(out, FetchPacket{rows, 0});
}

void read(CborCursor &in, RowSet &out)
{
    FetchPacket packet;
    read(in, packet);
    // Only the rows are kept; the cursor read with them is dropped.
    out = std::move(packet.rows);
}

FetchPacket decodeFetchPacket(QByteArrayView cbor)
{
    return fromCbor<FetchPacket>(cbor);
}

} // namespace lm::remote::wire
