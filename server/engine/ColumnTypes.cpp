/*
 * Maps column type text to a FieldType and width, and infers a type for columns that have no
 * declaration. columnTypeFromDeclared parses the text with one regular expression and looks its
 * upper-cased name up in kDeclaredTypes. describeDeclaredColumn builds a ColumnInfo from that,
 * falling back to String and turning auto-increment integers into AutoInc. ColumnTypeInference
 * collects flags from a result's values and picks one type by a fixed precedence. Text widths are
 * counted in code points.
 */
#include "server/engine/ColumnTypes.h"

#include <QRegularExpression>

namespace lm {

namespace {

struct TypeName { const char *name; FieldType type; };
constexpr TypeName kDeclaredTypes[] = {
    {"VARCHAR", FieldType::String},   {"CHAR", FieldType::String},
    {"TEXT", FieldType::Memo},
    {"INTEGER", FieldType::Integer},  {"INT", FieldType::Integer},
    {"SMALLINT", FieldType::Integer}, {"BIGINT", FieldType::LargeInt},
    {"BOOLEAN", FieldType::Boolean},
    {"DOUBLE", FieldType::Float},     {"DOUBLE PRECISION", FieldType::Float},
    {"REAL", FieldType::Float},       {"FLOAT", FieldType::Float},
    {"DATE", FieldType::Date},        {"DATETIME", FieldType::DateTime},
    {"TIMESTAMP", FieldType::DateTime},
    {"BLOB", FieldType::Blob},        {"BYTEA", FieldType::Blob},
};

// Characters as the engines count them in length(): code points, not UTF-16 units.
int characterCount(const QString &text)
{
    int count = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate())
            ++count;
    return count;
}

// The same count for stored text, taken from the UTF-8 where QString would read it unchanged
// (valid, no byte order mark for it to drop): one lead byte per code point.
int characterCount(QByteArrayView utf8)
{
    // Invalid or BOM-led bytes go through QString so the count matches the text QString produces.
    // Otherwise each byte that is not a 10xxxxxx continuation byte starts a code point: "汉a" is
    // four bytes and counts 2.
    if (!utf8.isValidUtf8() || utf8.startsWith("\xEF\xBB\xBF"))
        return characterCount(QString::fromUtf8(utf8));
    int count = 0;
    for (char byte : utf8)
        if ((uchar(byte) & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace

ColumnType columnTypeFromDeclared(const QString &declared)
{
    // Accepts one or more words plus an optional (n) or (n,m), as in "double precision" or
    // "VARCHAR ( 12 )". A scale is matched and then ignored. "NUMERIC(10,2)" matches but has no
    // table row, so it gives Unknown.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([A-Za-z]+(?:\s+[A-Za-z]+)*)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)"));
    const QRegularExpressionMatch match = pattern.match(declared);
    if (!match.hasMatch())
        return {};
    // simplified() collapses inner whitespace, so "double   precision" still finds DOUBLE
    // PRECISION.
    const QString name = match.captured(1).simplified().toUpper();
    for (const auto &t : kDeclaredTypes) {
        if (name == QLatin1String(t.name)) {
            ColumnType result{t.type, 0};
            if (t.type == FieldType::String)
                result.size = match.captured(2).toInt();
            return result;
        }
    }
    return {};
}

ColumnInfo describeDeclaredColumn(const QString &name, const QString &declared, bool notNull,
                                  bool autoIncrement)
{
    ColumnInfo info;
    info.name = name;
    info.declaredType = declared;
    info.nullable = !notNull;
    const ColumnType type = columnTypeFromDeclared(declared);
    info.type = type.type == FieldType::Unknown ? FieldType::String : type.type;
    info.size = type.size;
    if (autoIncrement && (info.type == FieldType::Integer || info.type == FieldType::LargeInt))
        info.type = FieldType::AutoInc;
    return info;
}

void ColumnTypeInference::addText(QByteArrayView utf8)
{
    m_text = true;
    m_longest = qMax(m_longest, characterCount(utf8));
}

ColumnType ColumnTypeInference::result() const
{
    // Any blob wins, then any text: a column holding 3, 2.5 and "ab" is a String of width 2.
    if (m_blob)
        return {FieldType::Blob, 0};
    if (m_text)
        return {FieldType::String, m_longest};
    if (m_real)
        return {FieldType::Float, 0};
    if (m_integer)
        return {FieldType::LargeInt, 0};
    return {FieldType::String, 0};
}

} // namespace lm
