/*
 * Converts FieldType values to and from lowercase names through one shared table, and finds a
 * RowSet column by name.
 */
#include "DataTypes.h"

namespace lm {

namespace {
struct TypeName { FieldType type; const char *name; };
constexpr TypeName kTypeNames[] = {
    {FieldType::Unknown, "unknown"}, {FieldType::String, "string"}, {FieldType::Memo, "memo"},
    {FieldType::Integer, "integer"}, {FieldType::LargeInt, "largeint"}, {FieldType::AutoInc, "autoinc"},
    {FieldType::Boolean, "boolean"}, {FieldType::Float, "float"}, {FieldType::Date, "date"},
    {FieldType::DateTime, "datetime"}, {FieldType::Blob, "blob"},
};
} // namespace

QString fieldTypeName(FieldType type)
{
    for (const auto &t : kTypeNames)
        if (t.type == type)
            return QString::fromLatin1(t.name);
    // A value missing from the table still reads as "unknown".
    return QStringLiteral("unknown");
}

FieldType fieldTypeFromName(const QString &name)
{
    // Matching here is case-sensitive, so "String" gives Unknown, unlike columnIndex.
    for (const auto &t : kTypeNames)
        if (name == QLatin1String(t.name))
            return t.type;
    return FieldType::Unknown;
}

int RowSet::columnIndex(const QString &name) const
{
    // With duplicate names the first column wins.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace lm
