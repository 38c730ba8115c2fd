/*
 * Decides, before a value from a client goes into a statement, whether it fits its table column's
 * declared type. Null fits every column. Each type family has a predicate that accepts the
 * matching Qt types and, for most families, text that parses. columnValueProblem returns an empty
 * string when the value fits; otherwise it returns a message naming the column and a shortened
 * copy of the value.
 */
#include "server/modules/ColumnValueCheck.h"

#include "platform/core/DateText.h"

#include <cmath>

namespace lm::server {

namespace {

bool isText(const QVariant &value)
{
    return value.typeId() == QMetaType::QString;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isWholeNumber(const QVariant &value)
{
    // A bool counts as a whole number (0 or 1).
    if (value.typeId() == QMetaType::Bool)
        return true;
    // Text is trimmed and must parse as a 64-bit integer, so " 12 " passes and "12.0" fails.
    if (isText(value)) {
        bool ok = false;
        value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    if (!isNumber(value))
        return false;
    // Numeric types are compared through double: 3.0 passes, while 3.5, NaN and infinity fail.
    const double number = value.toDouble();
    return std::isfinite(number) && number == std::trunc(number);
}

bool isAnyNumber(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return true;
    if (isText(value)) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok && std::isfinite(number);
    }
    return isNumber(value) && std::isfinite(value.toDouble());
}

bool isBoolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return true;
    if (!isWholeNumber(value))
        return false;
    // Text is parsed as an integer and numbers are truncated through double. Besides 0 and 1, -1
    // is accepted, so 2 is refused.
    const qint64 number = isText(value) ? value.toString().trimmed().toLongLong() : qint64(value.toDouble());
    return number == 0 || number == 1 || number == -1;
}

bool isDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid();
    // Only a QDate or text that parseDate accepts is a date; numbers fail.
    return isText(value) && parseDate(value.toString()).isValid();
}

bool isDateTime(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().isValid();
    // A plain valid date also counts as a date-time.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().isValid();
    return isText(value) && parseDateTime(value.toString()).isValid();
}

bool tooWide(const QString &text, int width)
{
    // Text of at most width UTF-16 units cannot exceed width code points, so only longer text is
    // converted. With width 2, two non-BMP characters are 4 units but 2 code points, and they
    // pass.
    return text.size() > width && QStringView(text).toUcs4().size() > width;
}

QString shown(const QVariant &value)
{
    const QString text = value.toString();
    // Text over 40 UTF-16 units is cut to 40 and followed by an ellipsis.
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

} // namespace

QString columnValueProblem(const ColumnInfo &column, const QVariant &value)
{
    // Only the type is checked here; whether the column takes null is left to the engine.
    if (value.isNull())
        return QString();
    const auto problem = [&](const QString &wanted) {
        return QStringLiteral("字段 %1 的值“%2”不是%3").arg(column.name, shown(value), wanted);
    };
    switch (column.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return isWholeNumber(value) ? QString() : problem(QStringLiteral("整数"));
    case FieldType::Float:
        return isAnyNumber(value) ? QString() : problem(QStringLiteral("数值"));
    case FieldType::Boolean:
        return isBoolean(value) ? QString() : problem(QStringLiteral("逻辑值（0 或 1）"));
    case FieldType::Date:
        return isDate(value) ? QString() : problem(QStringLiteral("日期（yyyy-mm-dd）"));
    case FieldType::DateTime:
        return isDateTime(value) ? QString() : problem(QStringLiteral("日期时间（yyyy-mm-dd hh:mm:ss）"));
    case FieldType::String:
        // Characters as the database's length() counts them: a character outside the BMP is one,
        // so only a text of more UTF-16 units than the width needs counting.
        if (column.size > 0 && value.typeId() != QMetaType::QByteArray && tooWide(value.toString(), column.size)) {
            // A width of 0 or less means no limit, and a byte array is never measured.
            return QStringLiteral("字段 %1 的值“%2”超过了 %3 个字符的宽度")
                .arg(column.name, shown(value))
                .arg(column.size);
        }
        return QString();
    // Memo, blob and unknown columns take any non-null value.
    case FieldType::Unknown:
    case FieldType::Memo:
    case FieldType::Blob:
        return QString();
    }
    // Reached only for a type value outside the listed enumerators; such a value is accepted.
    return QString();
}

} // namespace lm::server
