#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace lm {

// The types a column can have, as the server describes them and the client's fields use them.
enum class FieldType {
    Unknown,
    String,   // text with a width
    Memo,     // long text
    Integer,  // 32-bit
    LargeInt, // 64-bit
    AutoInc,  // integer assigned by the database
    Boolean,  // stored 0/1
    Float,    // 64-bit floating point (money, quantities, prices)
    Date,     // 'yyyy-mm-dd' text on the wire
    DateTime, // 'yyyy-mm-dd hh:mm:ss' text on the wire
    Blob,
};

QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(const QString &name);

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::Unknown;
    QString declaredType; // as the schema declares it, e.g. "VARCHAR(20)"
    int size = 0;         // text width in characters, 0 when not limited
    bool nullable = true;
    bool readOnly = false; // not a column of the provider's write table (joined or computed)

    bool operator==(const ColumnInfo &) const = default;
};

// A row travels as plain values: a null is an invalid QVariant; integers are qint64,
// reals double, text QString, blobs QByteArray. Dates and date-times are text in the
// canonical forms; the column type tells how to read them.
using Row = QList<QVariant>;

struct RowSet
{
    QList<ColumnInfo> columns;
    QList<Row> rows;

    int columnIndex(const QString &name) const; // case-insensitive, -1 when absent

    bool operator==(const RowSet &) const = default;
};

} // namespace lm
