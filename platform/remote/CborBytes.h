#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QtEndian>

#include <vector>

// CBOR written and read byte by byte: every message goes through here (WireFormat.h,
// RowSetStream.h). QCborStreamWriter and QCborStreamReader go through a device per value and
// QCborValue builds a tree; both cost more than the database work behind a save. Writing gives
// exactly the bytes QCborValue::toCbor() gives (shortest heads, doubles as doubles, definite
// lengths); reading takes the definite-length form only.
namespace lm::remote::wire {

enum class CborMajor : quint8 { Unsigned = 0, Negative = 1, Bytes = 2, Text = 3, Array = 4, Map = 5, Tag = 6, Simple = 7 };

// Writes the head of an item at out (room for 9 bytes) and returns the end of what it wrote.
inline char *putHead(char *out, CborMajor major, quint64 argument)
{
    const char type = char(quint8(major) << 5);
    if (argument < 24) {
        *out = char(type | argument);
        return out + 1;
    }
    if (argument <= 0xFF) {
        out[0] = char(type | 24);
        out[1] = char(argument);
        return out + 2;
    }
    if (argument <= 0xFFFF) {
        out[0] = char(type | 25);
        qToBigEndian(quint16(argument), out + 1);
        return out + 3;
    }
    if (argument <= 0xFFFFFFFFu) {
        out[0] = char(type | 26);
        qToBigEndian(quint32(argument), out + 1);
        return out + 5;
    }
    out[0] = char(type | 27);
    qToBigEndian(argument, out + 1);
    return out + 9;
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points beyond U+10FFFF).
bool validUtf8(QByteArrayView utf8);
// Valid UTF-8 that does not start with a byte order mark: what QString reads back unchanged
// (it drops such a mark), so it can be passed on as it is.
bool readsBackUnchanged(QByteArrayView utf8);

// Appends items to a byte array.
class CborWriter
{
public:
    explicit CborWriter(QByteArray &out) : m_out(out) {}

    void head(CborMajor major, quint64 argument);
    void map(quint64 members) { head(CborMajor::Map, members); }
    void array(quint64 items) { head(CborMajor::Array, items); }
    void key(const char *latin1);   // a map key of our own, plain ASCII
    void text(QStringView text);
    void integer(qint64 value);
    void boolean(bool value) { m_out.append(char(value ? 0xF5 : 0xF4)); }
    void null() { m_out.append(char(0xF6)); }
    void real(double value);
    void bytes(QByteArrayView bytes);
    void raw(QByteArrayView encoded) { m_out.append(encoded); }
    // Null (an invalid or null QVariant), bool, integer, double, text, bytes, and lists and
    // text-keyed maps of those. Dates travel as their canonical text. Any other type throws
    // DataError before anything is sent.
    void value(const QVariant &value);

private:
    QByteArray &m_out;
};

// Texts repeat down the columns of a row set (dates, codes, the names a join brings in): one
// read before is shared rather than converted and allocated again. Remembers where in the
// message it read each text, so the message must outlive it.
class TextReuse
{
public:
    QString text(const char *utf8, qsizetype size);

private:
    static constexpr qsizetype MaxSharedBytes = 64;
    static constexpr int SlotBits = 10;
    static constexpr size_t Slots = size_t(1) << SlotBits;
    static size_t slotOf(const char *utf8, qsizetype size);

    struct Slot
    {
        const char *utf8 = nullptr;
        qsizetype size = 0;
        QString text;
    };
    std::vector<Slot> m_slots = std::vector<Slot>(Slots);
};

[[noreturn]] void fail(const QString &what);   // throws ProtocolError

// Reads the definite-length form, checking every length against what is left. Throws
// ProtocolError for anything else.
class CborCursor
{
public:
    explicit CborCursor(QByteArrayView bytes)
        : m_p(reinterpret_cast<const uchar *>(bytes.data()))
        , m_end(m_p + bytes.size())
    {
    }

    bool atEnd() const { return m_p == m_end; }
    const char *position() const { return reinterpret_cast<const char *>(m_p); }
    quint64 remaining() const { return quint64(m_end - m_p); }

    // The major type and its argument; floats leave their bytes to the caller.
    CborMajor head(quint64 &argument, quint8 &info)
    {
        need(1);
        const quint8 initial = *m_p++;
        const CborMajor major = CborMajor(initial >> 5);
        info = initial & 31;
        if (info < 24) {
            argument = info;
        } else if (major == CborMajor::Simple && info >= 25 && info <= 27) {
            argument = 0;   // a float: its bytes follow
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

    quint64 expect(CborMajor wanted, const char *what)
    {
        quint64 argument;
        quint8 info;
        if (head(argument, info) != wanted)
            fail(QString::fromUtf8(what));
        return argument;
    }

    // The type and the first byte of the next item, without reading it.
    CborMajor peek() const { return CborMajor(peekInitial() >> 5); }
    quint8 peekInitial() const
    {
        need(1);
        return *m_p;
    }

    // A text item of valid UTF-8, as bytes inside the message; throws otherwise.
    QByteArrayView checkedUtf8();
    QString checkedText();
    // A scalar: null (undefined too), boolean, integer, floating point, text, bytes.
    QVariant value(TextReuse &texts)
    {
        if (peek() != CborMajor::Text)
            return checkedValue();
        const quint64 length = expect(CborMajor::Text, "应为文本");
        need(length);
        const char *utf8 = reinterpret_cast<const char *>(m_p);
        m_p += length;
        return texts.text(utf8, qsizetype(length));
    }
    // The same, with its text checked as checkedText() does; anything else is refused.
    QVariant checkedValue();
    // Passes over one item of any kind, so that unknown keys can be ignored.
    void skip(int depth = 0);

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

} // namespace lm::remote::wire
