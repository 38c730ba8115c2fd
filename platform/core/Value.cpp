/*
 * Converts dataset values and text to numbers, with parseFloat as the single strict text parser.
 * Every text path reaches it through parseOrThrow, so bad text raises DataError naming that text.
 * VarToFloatDef is the hub: VarToInt64Def, VarToTextDef and RoundTo hand it anything that is not
 * already an integer type, so all of them share its null-to-zero rule and its refusal of dates and
 * blobs. The functions in this file keep no state between calls.
 */
#include "Value.h"

#include "Decimal.h"
#include "Errors.h"
#include "FloatFormat.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace lm {

namespace {

// An untyped QVariant and a typed null both count as null here, so QVariant() and
// QVariant::fromValue(nullptr) both read as 0.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

[[noreturn]] void notANumber(const QString &text)
{
    throw DataError(QStringLiteral("'%1' 不是有效的数值").arg(text));
}

[[noreturn]] void notConvertible(const QVariant &value)
{
    throw DataError(QStringLiteral("无法将 %1 类型的值转换为数值").arg(QString::fromLatin1(value.typeName())));
}

// Char, SChar and UChar are counted as integers, so a QVariant holding a char converts to its
// code, not to a digit it may spell.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Long: case QMetaType::ULong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

double parseOrThrow(const QString &text)
{
    const auto number = parseFloat(text);
    if (!number)
        notANumber(text);
    return *number;
}

} // namespace

std::optional<double> parseFloat(const QString &text)
{
    // Blanks around the number are trimmed first; the byte scan below then accepts only ASCII
    // digits, one sign, one '.', and 'e' or 'E' with its exponent.
    const QByteArray s = text.trimmed().toLatin1();
    int i = 0;
    const auto digitsFrom = [&](int at) {
        int n = 0;
        while (at + n < s.size() && s[at + n] >= '0' && s[at + n] <= '9')
            ++n;
        return n;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const int numberStart = i;
    int mantissaDigits = digitsFrom(i);
    i += mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        const int n = digitsFrom(i + 1);
        mantissaDigits += n;
        i += 1 + n;
    }
    // Digits on either side of the point count, so ".5" and "5." are accepted, while "." or a lone
    // sign gives nothing.
    if (mantissaDigits == 0)
        return std::nullopt;
    // An exponent needs at least one digit after its optional sign: "1e" and "1e+" both give
    // nothing.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        int j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        const int n = digitsFrom(j);
        if (n == 0)
            return std::nullopt;
        i = j + n;
    }
    // Anything left after the number makes the whole text fail, for example the second point in
    // "1.2.3" or the comma in "1,234".
    if (i != s.size())
        return std::nullopt;

    // from_chars takes no leading '+', and reads "-" itself.
    const char *begin = s.constData() + (s[0] == '+' ? numberStart : 0);
    double value = 0;
    // For a value beyond the double range such as "1e999", from_chars reports result_out_of_range,
    // and that gives nothing here as well.
    const auto result = std::from_chars(begin, s.constData() + s.size(), value);
    if (result.ec != std::errc() || result.ptr != s.constData() + s.size())
        return std::nullopt;
    return value;
}

double VarToFloatDef(const QVariant &value)
{
    if (isNull(value))
        return 0;
    const int type = value.typeId();
    if (type == QMetaType::QString)
        return parseOrThrow(value.toString());
    if (type == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (type == QMetaType::Double || type == QMetaType::Float || isIntegerType(type))
        return value.toDouble();
    // Every other type, dates and byte arrays among them, throws here with its type name.
    notConvertible(value);
}

qint64 VarToInt64Def(const QVariant &value)
{
    if (isNull(value))
        return 0;
    const int type = value.typeId();
    // An unsigned value above the qint64 maximum cannot be represented and throws; smaller ones
    // convert exactly.
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw DataError(QStringLiteral("数值 %1 超出整数范围").arg(value.toULongLong()));
        return qint64(value.toULongLong());
    }
    // Integer types skip the double path, so values above 2^53 keep every digit.
    if (isIntegerType(type))
        return value.toLongLong();

    const double x = VarToFloatDef(value);
    double rounded = std::round(x);
    // std::round moves halves away from zero, so an exact .5 is instead sent to its even neighbour
    // by halving. 2.5 -> 2 * round(1.25) = 2, 3.5 -> 2 * round(1.75) = 4, -2.5 -> 2 * round(-1.25)
    // = -2.
    if (std::fabs(x - std::trunc(x)) == 0.5)
        rounded = 2.0 * std::round(x / 2.0);
    // 2^63 is exact as a double; every double below it fits.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        throw DataError(QStringLiteral("数值 %1 超出整数范围").arg(formatGeneral(x)));
    // Only in-range values reach the cast. Because the range test is written as a negation, NaN
    // also fails it and goes to the throw.
    return qint64(rounded);
}

QString VarToTextDef(const QVariant &value)
{
    if (isNull(value))
        return QStringLiteral("0");
    // The number comes from VarToFloatDef, so the text "007.50" prints as "7.5", and 0.1 + 0.2
    // prints as "0.3" at 15 significant digits.
    return formatGeneral(VarToFloatDef(value), 15);
}

double RoundTo(const QVariant &value, int decimals)
{
    const double x = VarToFloatDef(value);
    // NaN and infinities are returned unchanged and never reach Decimal.
    if (!std::isfinite(x))
        return x;
    // qMax clamps a negative decimals to 0, so RoundTo(2.5, -1) rounds to a whole number and gives
    // 3.
    return Decimal::fromDouble(x).roundedTo(qMax(decimals, 0)).toDouble();
}

double TextToFloat(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // remove works in place and text is const, so a copy is taken. Commas are dropped wherever
    // they stand: "1,2,3" reads as 123.
    QString plain = text;
    return parseOrThrow(plain.remove(u','));
}

bool IsZeroText(const QString &text)
{
    // Empty text returns before any parsing, so it counts as zero instead of throwing. "-0" parses
    // to -0.0, which compares equal to 0.
    return text.isEmpty() || parseOrThrow(text) == 0;
}

} // namespace lm
