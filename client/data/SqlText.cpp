/*
 * Builds SQL literals and clause text by string assembly. Every text path goes through quote,
 * which rejects NUL and doubles apostrophes; the date, LIKE and IN helpers reuse it. literal
 * dispatches a QVariant on its type id and raises DataError for any kind it cannot render.
 */
#include "SqlText.h"

#include "platform/core/DateText.h"
#include "platform/core/Errors.h"

#include <cmath>

namespace lm::SqlText {

namespace {

const QString kNull = QStringLiteral("NULL");
const QString kNoRow = QStringLiteral("1=0");

} // namespace

QString quote(const QString &text)
{
    // Engines read a statement up to its first NUL; a literal must not end it early.
    if (text.contains(QChar(u'\0')))
        throw DataError(QStringLiteral("文本中含有无效字符(NUL)，无法写入 SQL 语句"));
    QString doubled = text;
    // Doubling happens before the outer quotes are added, so those quotes are not doubled: a'b
    // becomes 'a''b'.
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString literal(const QVariant &value)
{
    // Checked before the type switch, so an invalid variant and a null value of any listed type
    // both become NULL.
    if (!value.isValid() || value.isNull())
        return kNull;
    switch (value.typeId()) {
    case QMetaType::QString:
        return quote(value.toString());
    case QMetaType::Bool:
        return boolLiteral(value.toBool());
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Short: case QMetaType::UShort:
        // Integers are written without locale grouping: 3500 stays 3500.
        return value.toString();
    case QMetaType::Double: case QMetaType::Float: {
        const double x = value.toDouble();
        // NaN and infinity have no SQL literal.
        if (!std::isfinite(x))
            throw DataError(QStringLiteral("无效的数值，无法写入 SQL 语句"));
        // Shortest form that reads back to the same double: 0.1 gives "0.1", 1e20 gives "1e+20".
        return QString::number(x, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate:
        return dateLiteral(value.toDate());
    case QMetaType::QDateTime:
        return dateTimeLiteral(value.toDateTime());
    default:
        throw DataError(QStringLiteral("无法将 %1 类型的值写入 SQL 语句")
                                .arg(QString::fromLatin1(value.typeName())));
    }
}

QString dateLiteral(const QDate &date)
{
    if (!date.isValid())
        throw DataError(QStringLiteral("无效的日期"));
    return quote(formatDate(date));
}

QString dateLiteral(const QString &dateText)
{
    // Text is parsed first, so any form parseDate accepts ends up as the same literal as the
    // equivalent QDate.
    const QDate date = parseDate(dateText);
    if (!date.isValid())
        throw DataError(QStringLiteral("'%1' 不是有效的日期").arg(dateText));
    return dateLiteral(date);
}

QString dateTimeLiteral(const QDateTime &moment)
{
    if (!moment.isValid())
        throw DataError(QStringLiteral("无效的日期时间"));
    return quote(canonicalDateTimeText(moment));
}

QString boolLiteral(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString limit(int rows)
{
    // Zero is accepted; LIMIT 0 selects no row.
    if (rows < 0)
        throw DataError(QStringLiteral("无效的行数 %1").arg(rows));
    return QStringLiteral("LIMIT %1").arg(rows);
}

QString like(const QString &column, const QString &pattern)
{
    return column + QStringLiteral(" LIKE ") + quote(pattern);
}

QString inList(const QString &column, const QStringList &values)
{
    if (values.isEmpty())
        return kNoRow;
    QStringList quoted;
    quoted.reserve(values.size());
    for (const QString &value : values)
        quoted.append(quote(value));
    return column + QStringLiteral(" IN (") + quoted.join(u',') + u')';
}

QString inList(const QString &column, const QList<qint64> &values)
{
    if (values.isEmpty())
        return kNoRow;
    QStringList numbers;
    numbers.reserve(values.size());
    // Integers go in unquoted; only the text overload quotes.
    for (qint64 value : values)
        numbers.append(QString::number(value));
    return column + QStringLiteral(" IN (") + numbers.join(u',') + u')';
}

QString concat(const QStringList &expressions)
{
    // One expression comes back unchanged; an empty list gives empty text.
    return expressions.join(QStringLiteral(" || "));
}

} // namespace lm::SqlText
