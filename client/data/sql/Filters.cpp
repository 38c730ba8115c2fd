/*
 * Turns the filter dialog's conditions into one SQL condition text. datasetFilter folds them left
 * to right, conditionText renders each one by its operator, and valueLiteral converts the typed
 * value into a literal of the column's type.
 */
#include "client/data/sql/Filters.h"

#include "client/data/SqlText.h"
#include "platform/core/Errors.h"
#include "platform/core/FloatFormat.h"


namespace lm::client::sql {

namespace {

bool isNumber(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

QString valueLiteral(const FilterCondition &condition)
{
    // Only numbers, dates and Yes/No use the trimmed value; text compares against the value
    // exactly as typed.
    const QString value = condition.value.trimmed();
    if (isNumber(condition.type)) {
        bool ok = false;
        // The separators the display format allows are stripped before parsing, so "1,500.00"
        // under "#,0.00" parses to 1500. A value that still fails raises DataError naming the
        // original text.
        const double number = withoutGroupSeparators(value, condition.displayFormat).toDouble(&ok);
        if (!ok)
            throw DataError(QStringLiteral("“%1”不是数字").arg(condition.value));
        // Seventeen significant digits write every double back exactly; 1500 is written as "1500".
        return QString::number(number, 'g', 17);
    }
    if (condition.type == FieldType::Date || condition.type == FieldType::DateTime)
        return SqlText::dateLiteral(value.left(10));
    if (condition.type == FieldType::Boolean)
        return SqlText::boolLiteral(value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0);
    return SqlText::quote(condition.value);
}

QString conditionText(const FilterCondition &condition)
{
    static const char *const kCompare[] = {"=", "<>", ">", ">=", "<", "<="};
    const QString column = condition.column;
    if (condition.op >= 0 && condition.op <= 5) {
        // Text columns compare through coalesce, so a null value equals empty text.
        const QString left = condition.type == FieldType::String || condition.type == FieldType::Memo
                                 ? QStringLiteral("coalesce(%1, '')").arg(column)
                                 : column;
        return left + u' ' + QLatin1String(kCompare[condition.op]) + u' ' + valueLiteral(condition);
    }
    // Operators 6 to 11 match the raw value as a prefix, suffix or substring of the column read as
    // text, with null read as empty. Any other operator raises DataError.
    const QString text = QStringLiteral("coalesce(%1, '')").arg(column);
    switch (condition.op) {
    case 6: return SqlText::like(text, condition.value + u'%');
    case 7: return QStringLiteral("not ") + SqlText::like(text, condition.value + u'%');
    case 8: return SqlText::like(text, u'%' + condition.value);
    case 9: return QStringLiteral("not ") + SqlText::like(text, u'%' + condition.value);
    case 10: return SqlText::like(text, u'%' + condition.value + u'%');
    case 11: return QStringLiteral("not ") + SqlText::like(text, u'%' + condition.value + u'%');
    default: throw DataError(QStringLiteral("未知的比较方式 %1").arg(condition.op));
    }
}

} // namespace

QString datasetFilter(const QList<FilterCondition> &conditions)
{
    QString filter;
    for (const FilterCondition &condition : conditions) {
        const QString text = u'(' + conditionText(condition) + u')';
        if (filter.isEmpty())
            filter = text;
        else
            filter = u'(' + filter + (condition.orLink ? QStringLiteral(" or ") : QStringLiteral(" and ")) + text + u')';
    }
    return filter;
}

} // namespace lm::client::sql
