/*
 * Byte-level CBOR: CborWriter appends shortest-form heads and their payloads to a byte array, and
 * CborCursor walks a message in place. The cursor throws ProtocolError for indefinite lengths,
 * lengths that run past the end, bad UTF-8 in checked texts, and integers outside qint64.
 * TextReuse hands back short texts already decoded, keyed by their bytes, and keeps pointers into
 * the message while it does. validUtf8 serves both the checked text reads and readsBackUnchanged.
 */
#include "platform/remote/CborBytes.h"

#include "platform/remote/Protocol.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace lm::remote::wire {

namespace {

// As RFC 8949, appendix D.
double halfToDouble(quint16 half)
{
    // Half-precision layout: a sign bit, five exponent bits, ten mantissa bits.
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    double value;
    // Exponent 0 is subnormal: mantissa × 2^-24. Otherwise 1024 adds the hidden bit, and the bias
    // of 15 plus ten fraction bits gives exponent − 25; for example 0x3C00 has exponent 15 and
    // mantissa 0, so 1024 × 2^-10 = 1.0. Exponent 31 is infinity or NaN.
    if (exponent == 0)
        value = std::ldexp(mantissa, -24);
    else if (exponent != 31)
        value = std::ldexp(mantissa + 1024, exponent - 25);
    else
        value = mantissa == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    // The sign is applied last, so 0x8000 gives negative zero.
    return half & 0x8000 ? -value : value;
}

} // namespace

void fail(const QString &what)
{
    throw ProtocolError(what);
}

bool readsBackUnchanged(QByteArrayView utf8)
{
    return !utf8.startsWith("\xEF\xBB\xBF") && validUtf8(utf8);
}

bool validUtf8(QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const uchar *const end = p + utf8.size();
    const auto continues = [](uchar byte) { return (byte & 0xC0) == 0x80; };
    while (p < end) {
        // Fast path: reads eight bytes at a time while no byte has its top bit set, that is, while
        // all are ASCII. A word with a high byte drops to the per-character checks below, and the
        // fast path resumes after that character.
        while (end - p >= 8) {
            quint64 word;
            // memcpy avoids an unaligned read.
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const uchar lead = *p;
        if (lead < 0x80) {
            ++p;
        } else if ((lead & 0xF0) == 0xE0) {   // three bytes, as Chinese text is
            if (end - p < 3 || !continues(p[1]) || !continues(p[2]))
                return false;
            // After E0 a second byte below A0 would encode a value that fits in two bytes; after
            // ED a byte of A0 or more encodes U+D800 to U+DFFF.
            if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] >= 0xA0))
                return false;   // overlong, or a surrogate
            p += 3;
        } else if ((lead & 0xE0) == 0xC0) {
            // C0 and C1 could only encode values below 0x80.
            if (lead < 0xC2 || end - p < 2 || !continues(p[1]))
                return false;   // overlong, or cut
            p += 2;
        } else if ((lead & 0xF8) == 0xF0) {
            if (lead > 0xF4 || end - p < 4 || !continues(p[1]) || !continues(p[2]) || !continues(p[3]))
                return false;
            if ((lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90))
                return false;   // overlong, or beyond U+10FFFF
            p += 4;
        } else {
            // Also reached for lead bytes F8 to FF.
            return false;   // a continuation byte where a character should start
        }
    }
    return true;
}

// ---- writing --------------------------------------------------------------------------------

void CborWriter::head(CborMajor major, quint64 argument)
{
    // At most nine bytes: the initial byte plus an eight-byte argument.
    char bytes[9];
    m_out.append(bytes, putHead(bytes, major, argument) - bytes);
}

void CborWriter::key(const char *latin1)
{
    // Copies the bytes as they are, declared as text; plain ASCII is already valid UTF-8.
    const qsizetype size = qsizetype(std::strlen(latin1));
    head(CborMajor::Text, quint64(size));
    m_out.append(latin1, size);
}

void CborWriter::text(QStringView text)
{
    // The head carries the UTF-8 byte count, not the QString length: a Chinese character takes
    // three bytes.
    const QByteArray utf8 = text.toUtf8();
    head(CborMajor::Text, quint64(utf8.size()));
    m_out.append(utf8);
}

void CborWriter::integer(qint64 value)
{
    // CBOR stores a negative n as −1 − n, which is the bitwise complement; for example −1 becomes
    // 0 and −500 becomes 499.
    if (value >= 0)
        head(CborMajor::Unsigned, quint64(value));
    else
        head(CborMajor::Negative, ~quint64(value));
}

void CborWriter::real(double value)
{
    // 0xFB is major type 7 with info 27: a big-endian eight-byte double follows. Doubles are
    // always written in full, never shortened.
    char bytes[9] = {char(0xFB)};
    qToBigEndian(value, bytes + 1);
    m_out.append(bytes, 9);
}

void CborWriter::bytes(QByteArrayView bytes)
{
    head(CborMajor::Bytes, quint64(bytes.size()));
    m_out.append(bytes);
}

void CborWriter::value(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        null();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        boolean(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Every narrower integer type widens to qint64 without loss; only ULongLong can exceed it.
        integer(value.toLongLong());
        return;
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // A value above 2^63 − 1 would turn negative in the cast, so it is refused.
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            throw DataError(QStringLiteral("整数 %1 超出可传送的范围").arg(v));
        integer(qint64(v));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        real(value.toDouble());
        return;
    case QMetaType::QString:
        // Takes the stored QString in place rather than converting through toString.
        text(*static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::QChar:
        text(value.toString());
        return;
    case QMetaType::QByteArray:
        bytes(*static_cast<const QByteArray *>(value.constData()));
        return;
    case QMetaType::QDate:
        // Dates and times go as text in fixed formats; the reader gets them back as text.
        text(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        return;
    case QMetaType::QDateTime:
        text(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return;
    case QMetaType::QTime:
        text(value.toTime().toString(QStringLiteral("hh:mm:ss")));
        return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // A string list converts to a variant list, so each of its items goes through value() and
        // is written as text.
        const QVariantList list = value.toList();
        array(quint64(list.size()));
        for (const QVariant &item : list)
            this->value(item);
        return;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A hash converts to a QVariantMap, so its keys are written in sorted order; the count in
        // the head matches the members that follow.
        const QVariantMap map = value.toMap();
        this->map(quint64(map.size()));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            text(it.key());
            this->value(it.value());
        }
        return;
    }
    default:
        throw DataError(QStringLiteral("无法传送类型为 %1 的值").arg(QString::fromLatin1(value.typeName())));
    }
}

// ---- reading --------------------------------------------------------------------------------

QString TextReuse::text(const char *utf8, qsizetype size)
{
    // Texts over 64 bytes are converted on every call; only short ones are shared.
    if (size > MaxSharedBytes)
        return QString::fromUtf8(utf8, size);
    // Each slot holds one text. A hit needs the same size and the same bytes, so the same text at
    // another place in the message still hits; a miss overwrites the slot.
    Slot &slot = m_slots[slotOf(utf8, size)];
    if (slot.utf8 && slot.size == size && std::memcmp(slot.utf8, utf8, size_t(size)) == 0)
        return slot.text;
    slot = {utf8, size, QString::fromUtf8(utf8, size)};
    return slot.text;
}

// From the first and last eight bytes and the length: cheap, and different enough for the
// texts that repeat (a clash only costs a conversion).
size_t TextReuse::slotOf(const char *utf8, qsizetype size)
{
    quint64 head = 0;
    quint64 tail = 0;
    // Texts under eight bytes fill only the first bytes of head and leave the rest zero. Tail is
    // read only past eight bytes, and for 9 to 15 bytes it overlaps head.
    std::memcpy(&head, utf8, size_t(qMin<qsizetype>(size, 8)));
    if (size > 8)
        std::memcpy(&tail, utf8 + size - 8, 8);
    // The top bits of a product depend on every bit of its factor.
    const quint64 hash = head * 0x9E3779B97F4A7C15ull + tail * 0xC2B2AE3D27D4EB4Full + quint64(size);
    // The top 10 bits of the hash pick one of the 1024 slots.
    return size_t(hash >> (64 - SlotBits));
}

QByteArrayView CborCursor::checkedUtf8()
{
    const quint64 length = expect(CborMajor::Text, "应为文本");
    // The whole claimed length is checked against what is left before the view is made, so a
    // length past the end throws instead of being read.
    need(length);
    const QByteArrayView utf8(reinterpret_cast<const char *>(m_p), qsizetype(length));
    if (!validUtf8(utf8))
        fail(QStringLiteral("文本不是有效的 UTF-8"));
    m_p += length;
    // The view points into the message and stays valid only while the message bytes do.
    return utf8;
}

QString CborCursor::checkedText()
{
    return QString::fromUtf8(checkedUtf8());
}

QVariant CborCursor::checkedValue()
{
    // Text goes through checkedText so its UTF-8 is validated, unlike value(TextReuse &).
    if (peek() == CborMajor::Text)
        return checkedText();
    quint64 argument;
    quint8 info;
    switch (head(argument, info)) {
    case CborMajor::Unsigned:
        // qint64 holds up to 2^63 − 1; a larger argument is refused.
        if (argument > quint64(std::numeric_limits<qint64>::max()))
            fail(QStringLiteral("整数超出范围"));
        return qint64(argument);
    case CborMajor::Negative:
        // An argument a stands for −1 − a; above 2^63 − 1 the result would fall below the qint64
        // minimum.
        if (argument > quint64(std::numeric_limits<qint64>::max()))
            fail(QStringLiteral("整数超出范围"));
        return qint64(~argument);
    case CborMajor::Bytes: {
        need(argument);
        // Byte strings are copied out of the message, unlike the texts that value(TextReuse &)
        // shares.
        const QByteArray result(reinterpret_cast<const char *>(m_p), qsizetype(argument));
        m_p += argument;
        return result;
    }
    case CborMajor::Simple:
        switch (info) {
        // Simple values 20 to 23 are false, true, null and undefined; null and undefined both
        // become an invalid QVariant.
        case 20: return false;
        case 21: return true;
        case 22:
        case 23: return QVariant();
        case 25:  // not produced here, but valid CBOR
            // head() left the float's bytes unread, so they are read here.
            return halfToDouble(read<quint16>());
        // Widening single precision to double is exact.
        case 26: return double(std::bit_cast<float>(read<quint32>()));
        case 27: return std::bit_cast<double>(read<quint64>());
        default: break;
        }
        // Any other simple value is refused, including one carried in a following byte under info
        // 24.
        fail(QStringLiteral("不支持的简单值 %1").arg(info));
    default:
        // Arrays, maps and tags are not scalars.
        fail(QStringLiteral("应为空值、布尔值、数、文本或字节串"));
    }
}

void CborCursor::skip(int depth)
{
    // Bounds the recursion, so a deeply nested message throws instead of growing the stack without
    // limit.
    if (depth > 64)
        fail(QStringLiteral("嵌套过深"));
    quint64 argument;
    quint8 info;
    switch (head(argument, info)) {
    case CborMajor::Bytes:
    case CborMajor::Text:
        need(argument);
        m_p += argument;
        return;
    case CborMajor::Array:
        // The count comes from the message, but each item checks its own bytes, so an inflated
        // count ends in a truncation failure once the bytes run out.
        for (quint64 i = 0; i < argument; ++i)
            skip(depth + 1);
        return;
    case CborMajor::Map:
        for (quint64 i = 0; i < argument; ++i) {
            // Each member is a key followed by a value.
            skip(depth + 1);
            skip(depth + 1);
        }
        return;
    case CborMajor::Tag:
        // A tag wraps exactly one item.
        skip(depth + 1);
        return;
    case CborMajor::Simple: {
        // A float's 2, 4 or 8 bytes are still unread after its head; other simple values have
        // nothing more to skip.
        const quint64 size = info == 25 ? 2 : info == 26 ? 4 : info == 27 ? 8 : 0;
        need(size);
        m_p += size;
        return;
    }
    default:
        // An integer is complete once its head is read.
        return;
    }
}

} // namespace lm::remote::wire
