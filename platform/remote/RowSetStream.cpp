#include "platform/remote/RowSetStream.h"

#include "platform/remote/WireFormat.h"

#include <QCborParserError>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <limits>

// Rows are written and read here byte by byte rather than through QCborStreamWriter and
// QCborStreamReader: both go through a device per value, which made a large fetch spend more
// time in the codec than in the database. Only the definite-length form is produced and
// accepted; anything else in a row set is refused as a protocol error.
namespace lm::remote::wire {

namespace {

enum Major : quint8 { Unsigned = 0, Negative = 1, Bytes = 2, Text = 3, Array = 4, Map = 5, Tag = 6, Simple = 7 };

void appendHead(QByteArray &out, Major major, quint64 argument)
{
    const char type = char(major << 5);
    if (argument < 24) {
        out.append(char(type | argument));
    } else if (argument <= 0xFF) {
        out.append(char(type | 24));
        out.append(char(argument));
    } else if (argument <= 0xFFFF) {
        char bytes[3] = {char(type | 25)};
        qToBigEndian(quint16(argument), bytes + 1);
        out.append(bytes, 3);
    } else if (argument <= 0xFFFFFFFFu) {
        char bytes[5] = {char(type | 26)};
        qToBigEndian(quint32(argument), bytes + 1);
        out.append(bytes, 5);
    } else {
        char bytes[9] = {char(type | 27)};
        qToBigEndian(argument, bytes + 1);
        out.append(bytes, 9);
    }
}

void appendText(QByteArray &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    appendHead(out, Text, quint64(utf8.size()));
    out.append(utf8);
}

void appendValue(QByteArray &out, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        out.append(char(0xF6));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 v = value.toLongLong();
        if (v >= 0)
            appendHead(out, Unsigned, quint64(v));
        else
            appendHead(out, Negative, ~quint64(v));
        return;
    }
    case QMetaType::Double: {
        char bytes[9] = {char(0xFB)};
        qToBigEndian(value.toDouble(), bytes + 1);
        out.append(bytes, 9);
        return;
    }
    case QMetaType::QString:
        appendText(out, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::Bool:
        out.append(char(value.toBool() ? 0xF5 : 0xF4));
        return;
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        appendHead(out, Bytes, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    default:
        // The rarer types share the general encoding, which also uses definite lengths.
        out.append(encode(value).toCbor());
    }
}

// As RFC 8949, appendix D.
double halfToDouble(quint16 half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    double value;
    if (exponent == 0)
        value = std::ldexp(mantissa, -24);
    else if (exponent != 31)
        value = std::ldexp(mantissa + 1024, exponent - 25);
    else
        value = mantissa == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    return half & 0x8000 ? -value : value;
}

// Reads the definite-length form, checking every length against what is left.
class Cursor
{
public:
    explicit Cursor(const QByteArray &bytes)
        : m_p(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_end(m_p + bytes.size())
    {
    }

    bool atEnd() const { return m_p == m_end; }
    const char *position() const { return reinterpret_cast<const char *>(m_p); }

    // The major type and its argument; floats leave their bytes to the caller.
    Major head(quint64 &argument, quint8 &info)
    {
        need(1);
        const quint8 initial = *m_p++;
        const Major major = Major(initial >> 5);
        info = initial & 31;
        if (major == Simple && info >= 25 && info <= 27) {
            argument = 0;
            return major;
        }
        if (info < 24) {
            argument = info;
        } else if (info == 24) {
            need(1);
            argument = *m_p++;
        } else if (info == 25) {
            argument = read<quint16>();
        } else if (info == 26) {
            argument = read<quint32>();
        } else if (info == 27) {
            argument = read<quint64>();
        } else {
            fail(info == 31 ? QStringLiteral("不支持不定长度的编码") : QStringLiteral("无效的 CBOR 头"));
        }
        return major;
    }

    quint64 expect(Major wanted, const char *what)
    {
        quint64 argument;
        quint8 info;
        if (head(argument, info) != wanted)
            fail(QString::fromUtf8(what));
        return argument;
    }

    QString text(quint64 length)
    {
        need(length);
        const QString result = QString::fromUtf8(reinterpret_cast<const char *>(m_p), qsizetype(length));
        m_p += length;
        return result;
    }

    QVariant value()
    {
        quint64 argument;
        quint8 info;
        switch (head(argument, info)) {
        case Unsigned:
            if (argument > quint64(std::numeric_limits<qint64>::max()))
                fail(QStringLiteral("整数超出范围"));
            return qint64(argument);
        case Negative:
            if (argument > quint64(std::numeric_limits<qint64>::max()))
                fail(QStringLiteral("整数超出范围"));
            return qint64(~argument);
        case Bytes: {
            need(argument);
            const QByteArray result(reinterpret_cast<const char *>(m_p), qsizetype(argument));
            m_p += argument;
            return result;
        }
        case Text:
            return text(argument);
        case Simple:
            switch (info) {
            case 20: return false;
            case 21: return true;
            case 22:
            case 23: return QVariant();
            case 25:  // not produced here, but valid CBOR
                return halfToDouble(read<quint16>());
            case 26: return double(std::bit_cast<float>(read<quint32>()));
            case 27: return std::bit_cast<double>(read<quint64>());
            default: break;
            }
            fail(QStringLiteral("不支持的简单值 %1").arg(info));
        default:
            fail(QStringLiteral("行中的值只能是空值、布尔值、数、文本或字节串"));
        }
    }

    // Passes over one item of any kind, so that unknown keys can be ignored.
    void skip(int depth = 0)
    {
        if (depth > 64)
            fail(QStringLiteral("嵌套过深"));
        quint64 argument;
        quint8 info;
        switch (head(argument, info)) {
        case Bytes:
        case Text:
            need(argument);
            m_p += argument;
            return;
        case Array:
            for (quint64 i = 0; i < argument; ++i)
                skip(depth + 1);
            return;
        case Map:
            for (quint64 i = 0; i < argument; ++i) {
                skip(depth + 1);
                skip(depth + 1);
            }
            return;
        case Tag:
            skip(depth + 1);
            return;
        case Simple: {
            const quint64 size = info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
            need(size);
            m_p += size;
            return;
        }
        default:
            return;
        }
    }

private:
    void need(quint64 bytes) const
    {
        if (bytes > quint64(m_end - m_p))
            fail(QStringLiteral("数据被截断"));
    }

    template<class T>
    T read()
    {
        need(sizeof(T));
        const T value = qFromBigEndian<T>(m_p);
        m_p += sizeof(T);
        return value;
    }

    const uchar *m_p;
    const uchar *m_end;
};

} // namespace

QByteArray encodeRowSet(const RowSet &rows)
{
    QByteArray out;
    out.reserve(64 + rows.rows.size() * (rows.columns.size() * 12 + 2));
    appendHead(out, Map, 2);
    appendText(out, u"columns");
    out.append(encode(rows.columns).toCbor());
    appendText(out, u"rows");
    appendHead(out, Array, quint64(rows.rows.size()));
    for (const Row &row : rows.rows) {
        appendHead(out, Array, quint64(row.size()));
        for (const QVariant &value : row)
            appendValue(out, value);
    }
    return out;
}

RowSet decodeRowSet(const QByteArray &cbor)
{
    Cursor cursor(cbor);
    RowSet result;
    const quint64 members = cursor.expect(Map, "应为映射");
    for (quint64 member = 0; member < members; ++member) {
        const QString key = cursor.text(cursor.expect(Text, "映射的键应为文本"));
        if (key == QLatin1String("columns")) {
            const char *start = cursor.position();
            cursor.skip();
            // Qt's reader also checks what this cursor does not (UTF-8, key types); a value it
            // built from input it refused is not safe to use.
            QCborParserError error;
            const QCborValue columns = QCborValue::fromCbor(QByteArray(start, cursor.position() - start), &error);
            if (error.error != QCborError::NoError)
                fail(QStringLiteral("columns: %1").arg(error.errorString()));
            decode(columns, result.columns);
        } else if (key == QLatin1String("rows")) {
            const quint64 count = cursor.expect(Array, "rows: 应为数组");
            // An announced length only bounds the reservation; the bytes decide the reading.
            result.rows.reserve(qsizetype(qMin<quint64>(count, quint64(cbor.size()))));
            for (quint64 i = 0; i < count; ++i) {
                const quint64 width = cursor.expect(Array, "rows: 每行应为数组");
                Row row;
                row.reserve(qsizetype(qMin<quint64>(width, quint64(cbor.size()))));
                for (quint64 j = 0; j < width; ++j)
                    row.append(cursor.value());
                result.rows.append(std::move(row));
            }
        } else {
            cursor.skip();
        }
    }
    if (!cursor.atEnd())
        fail(QStringLiteral("结果之后有多余的字节"));
    for (const Row &row : std::as_const(result.rows)) {
        if (row.size() != result.columns.size())
            fail(QStringLiteral("rows: 有 %1 个值，应有 %2 个").arg(row.size()).arg(result.columns.size()));
    }
    return result;
}

} // namespace lm::remote::wire
