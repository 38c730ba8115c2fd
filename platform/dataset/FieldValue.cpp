/*
 * Converts field values between three forms. The stored form kept in rows is qint64, double, bool,
 * QString or QByteArray, with dates and date-times as digit text in a fixed layout. The public
 * form gives dates as QDate and QDateTime. The wire form sends booleans as 0 or 1. toStored
 * accepts loose input (numbers typed with commas, yes/no words, any parseable date) and throws
 * DataError for text it cannot read. compare and matches order and search stored values, with
 * nulls ordered first.
 */
#include "platform/dataset/FieldValue.h"

#include "platform/core/Errors.h"
#include "platform/core/DateText.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Value.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <limits>

namespace lm::fieldvalue {

namespace {

// The message is the quoted input followed by the given suffix.
[[noreturn]] void invalid(const QString &text, const char *what)
{
    throw DataError(QStringLiteral("'%1'%2").arg(text, QString::fromUtf8(what)));
}

bool isIntegerVariant(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short:
    case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloatVariant(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// Numbers as people type them: blanks around, thousands separators inside.
QString numberText(const QString &text)
{
    // "1,234 " becomes "1234"; commas are removed anywhere, so "1,2,3" becomes "123".
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    return t;
}

qint64 roundToInteger(double value, const QString &shown)
{
    // The bound sits just under the qint64 limit of about 9.22e18, so the cast cannot overflow;
    // NaN and infinities are rejected as well.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        invalid(shown, "不是有效的整数值");
    return qint64(std::nearbyint(value)); // halves to even, as integer conversions of the platform do
}

bool isWireText(const QString &text)
{
    // Only called after the length check below, so every position exists.
    auto digitsAt = [&](std::initializer_list<int> positions) {
        for (int i : positions)
            if (!text.at(i).isDigit())
                return false;
        return true;
    };
    // Exactly a date (four digits, dash, two, dash, two) or that date plus " hh:mm:ss" digits;
    // anything else, including fractions of seconds, is not wire text.
    if (text.size() != 10 && text.size() != 19)
        return false;
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') || !digitsAt({0, 1, 2, 3, 5, 6, 8, 9}))
        return false;
    return text.size() == 10
        || (text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')
            && digitsAt({11, 12, 14, 15, 17, 18}));
}

QVariant storedDate(FieldType type, const QVariant &value)
{
    const bool dateOnly = type == FieldType::Date;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(formatDate(value.toDate())) : QVariant();
    case QMetaType::QDateTime: {
        // Converted to local time, so a UTC moment is stored as local wall-clock text; validity is
        // checked on the value as given.
        const QDateTime moment = value.toDateTime().toLocalTime();
        if (!value.toDateTime().isValid())
            return {};
        return dateOnly ? formatDate(moment.date()) : canonicalDateTimeText(moment);
    }
    default: {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return {};
        const QDateTime moment = parseDateTime(text);
        if (!moment.isValid())
            invalid(text, dateOnly ? "不是有效的日期" : "不是有效的日期时间");
        // A Date field keeps only the day and drops any time that was typed.
        if (dateOnly)
            return formatDate(moment.date());
        // Text already in a wire form stays as it is: it is what the database holds.
        return isWireText(text) ? QVariant(text) : QVariant(canonicalDateTimeText(moment));
    }
    }
}

QVariant storedBoolean(const QVariant &value)
{
    // Tried in order: bool, integer, floating, then text.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isIntegerVariant(value))
        return value.toLongLong() != 0;
    if (isFloatVariant(value))
        return value.toDouble() != 0.0;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return {};
    // Matched case-insensitively: "Y" is true and "OFF" throws, as does "2".
    static const QStringList yes{QStringLiteral("true"), QStringLiteral("t"), QStringLiteral("1"),
                                 QStringLiteral("yes"), QStringLiteral("y")};
    static const QStringList no{QStringLiteral("false"), QStringLiteral("f"), QStringLiteral("0"),
                                QStringLiteral("no"), QStringLiteral("n")};
    if (yes.contains(text, Qt::CaseInsensitive))
        return true;
    if (no.contains(text, Qt::CaseInsensitive))
        return false;
    invalid(text, "不是有效的逻辑值");
}

QVariant storedInteger(const QVariant &value)
{
    if (isIntegerVariant(value)) {
        // An unsigned 64-bit value above the qint64 maximum is refused rather than letting
        // toLongLong wrap it.
        if (value.typeId() == QMetaType::ULongLong
            && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            invalid(value.toString(), "不是有效的整数值");
        return value.toLongLong();
    }
    if (value.typeId() == QMetaType::Bool)
        return qint64(value.toBool() ? 1 : 0);
    if (isFloatVariant(value))
        return roundToInteger(value.toDouble(), value.toString());
    // Text must be a whole number after the commas are removed: "1,234" gives 1234 but "12.5"
    // throws, although a double 12.5 is rounded above.
    const QString text = numberText(value.toString());
    if (text.isEmpty())
        return {};
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        invalid(value.toString(), "不是有效的整数值");
    return n;
}

QVariant storedFloat(const QVariant &value)
{
    if (isFloatVariant(value) || isIntegerVariant(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1.0 : 0.0;
    const QString text = numberText(value.toString());
    if (text.isEmpty())
        return {};
    const std::optional<double> d = parseFloat(text);
    if (!d)
        invalid(value.toString(), "不是有效的数值");
    return *d;
}

QString plainText(const QVariant &value)
{
    // Non-string values become text: doubles through formatGeneral, booleans as True/False, dates
    // in their canonical form.
    if (isFloatVariant(value))
        return formatGeneral(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::QDate)
        return formatDate(value.toDate());
    if (value.typeId() == QMetaType::QDateTime)
        return canonicalDateTimeText(value.toDateTime());
    return value.toString();
}

} // namespace

bool isNumeric(FieldType type)
{
    return isInteger(type) || type == FieldType::Float;
}

bool isInteger(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::AutoInc;
}

bool isText(FieldType type)
{
    return type == FieldType::String || type == FieldType::Memo;
}

bool isTemporal(FieldType type)
{
    return type == FieldType::Date || type == FieldType::DateTime;
}

QVariant toStored(FieldType type, const QVariant &value)
{
    // Invalid and null variants both collapse into the invalid QVariant, the only null the stored
    // form has.
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        // A QString is kept as is, even when empty, so "" stays "" for text fields instead of
        // becoming null.
        return value.typeId() == QMetaType::QString ? value : QVariant(plainText(value));
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return storedInteger(value);
    case FieldType::Float:
        return storedFloat(value);
    case FieldType::Boolean:
        return storedBoolean(value);
    case FieldType::Date:
    case FieldType::DateTime:
        return storedDate(type, value);
    case FieldType::Blob:
        return value.toByteArray();
    case FieldType::Unknown:
        break;
    }
    // Unknown passes values through unconverted.
    return value;
}

// True when the value already has the stored form for the type; a Date needs the 10-character
// text, a DateTime accepts 10 or 19 characters, and Unknown accepts anything.
bool isKept(FieldType type, const QVariant &value)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return value.typeId() == QMetaType::QString;
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return value.typeId() == QMetaType::LongLong;
    case FieldType::Float:
        return value.typeId() == QMetaType::Double;
    case FieldType::Boolean:
        return value.typeId() == QMetaType::Bool;
    case FieldType::Date:
        return value.typeId() == QMetaType::QString && value.toString().size() == 10 && isWireText(value.toString());
    case FieldType::DateTime:
        return value.typeId() == QMetaType::QString && isWireText(value.toString());
    case FieldType::Blob:
        return value.typeId() == QMetaType::QByteArray;
    case FieldType::Unknown:
        return true;
    }
    return false;
}

QVariant toPublic(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    // Stored text turns back into QDate or QDateTime; other types are returned as they are stored.
    if (type == FieldType::Date)
        return parseDate(stored.toString());
    if (type == FieldType::DateTime)
        return parseDateTime(stored.toString());
    return stored;
}

QVariant toWire(FieldType type, const QVariant &stored)
{
    // Booleans travel as 1 or 0; null stays null.
    if (type == FieldType::Boolean && stored.isValid())
        return qint64(stored.toBool() ? 1 : 0);
    return stored;
}

QString toText(FieldType type, const QVariant &stored)
{
    if (!stored.isValid())
        return {};
    switch (type) {
    case FieldType::Date:
        // Date text is already in its display form; DateTime text is re-rendered, so a stored
        // 10-character date-time shows in full canonical form.
        return stored.toString();
    case FieldType::DateTime:
        return canonicalDateTimeText(parseDateTime(stored.toString()));
    case FieldType::Blob:
        // Blobs display as a fixed placeholder instead of their bytes.
        return QStringLiteral("(BLOB)");
    default:
        return plainText(stored);
    }
}

int compare(FieldType type, const QVariant &a, const QVariant &b)
{
    // Null sorts before any value, and two nulls are equal.
    const bool an = !a.isValid(), bn = !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if (isInteger(type)) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == FieldType::Float) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // false before true: false minus true gives -1.
    if (type == FieldType::Boolean)
        return int(a.toBool()) - int(b.toBool());
    // Parsed, so short and full date-time texts compare by moment; Date fields fall through to
    // string comparison, which orders them correctly because the text has fixed-width digits.
    if (type == FieldType::DateTime) {
        const QDateTime x = parseDateTime(a.toString()), y = parseDateTime(b.toString());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == FieldType::Blob) {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Strings, Dates and Unknown compare by code units, case-sensitively.
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

bool matches(FieldType type, const QVariant &stored, const QVariant &k, bool caseInsensitive, bool partial)
{
    // A null matches only a null.
    if (!stored.isValid() || !k.isValid())
        return stored.isValid() == k.isValid();
    if (isText(type) || type == FieldType::Unknown) {
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        const QString s = stored.toString(), t = k.toString();
        // Partial means prefix: stored "Apple" with key "ap", case-insensitive and partial,
        // matches.
        return partial ? s.startsWith(t, cs) : s.compare(t, cs) == 0;
    }
    // Other types ignore both options and need exact equality as compare defines it.
    return compare(type, stored, k) == 0;
}

} // namespace lm::fieldvalue
