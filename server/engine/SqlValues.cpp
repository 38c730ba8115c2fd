/*
 * Turns bound parameter values into the few forms the engine stores, and finds a statement's named
 * parameter in the caller's map. Both functions throw SqlError rather than pass on a value that
 * cannot be stored or found.
 */
#include "server/engine/SqlValues.h"

#include "platform/core/DateText.h"
#include "server/engine/SqlEngine.h"

#include <limits>

namespace lm {

QVariant storageValue(const QVariant &value)
{
    // An invalid QVariant and a null one of any type both become the invalid QVariant, which
    // stands for SQL null.
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return qint64(value.toBool() ? 1 : 0);
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        // Unsigned values above the qint64 maximum, such as 2^63, have no qint64 form, so they are
        // refused instead of converted.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw SqlError(QStringLiteral("整数参数超出范围：%1").arg(value.toULongLong()));
        return value.toLongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        // A null QString becomes an empty string, so that text given as empty is not stored as SQL
        // null.
        return value.toString().isNull() ? QString(QLatin1String("")) : value.toString();
    case QMetaType::QByteArray:
        return value.toByteArray();
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(formatDate(value.toDate())) : QVariant();
    case QMetaType::QDateTime:
        // A value that names a moment (UTC or an offset) is written as the server's wall
        // clock, the same clock every other date-time in the database uses.
        return value.toDateTime().isValid() ? QVariant(canonicalDateTimeText(value.toDateTime().toLocalTime()))
                                            : QVariant();
    default:
        throw SqlError(QStringLiteral("不支持的参数类型：%1").arg(QString::fromLatin1(value.typeName())));
    }
}

const QVariant &namedParameter(const QVariantMap &params, const QString &name, const QString &written,
                               const QString &sql)
{
    auto it = params.constFind(name);
    if (it == params.constEnd()) {
        // The fallback takes the first key in the map's sorted order. Given keys "ID" and "id" and
        // the name "Id", it returns "ID".
        for (it = params.constBegin(); it != params.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                break;
    }
    if (it == params.constEnd())
        throw SqlError(QStringLiteral("缺少参数 %1 的值\n%2").arg(written, sql.trimmed()));
    // The reference points into `params`, so the map must outlive its use.
    return it.value();
}

} // namespace lm
