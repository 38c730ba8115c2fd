#pragma once

#include "platform/core/DataTypes.h"

#include <QByteArrayView>
#include <QString>

namespace lm {

struct ColumnType
{
    FieldType type = FieldType::Unknown;
    int size = 0;
};

// The field type a declared column type stands for: VARCHAR(n) is a String of width n,
// TEXT a Memo, and so on. Unknown when the declaration is empty or names no type the engine
// knows.
ColumnType columnTypeFromDeclared(const QString &declared);

// A table column as the schema declares it. An auto-increment integer key is AutoInc.
// A column without a usable declared type is described as String.
ColumnInfo describeDeclaredColumn(const QString &name, const QString &declared, bool notNull,
                                  bool autoIncrement);

// The type of a column that has no declared type (an expression), taken from all values
// of the result: blobs, else text (sized by the longest), else reals, else integers.
class ColumnTypeInference
{
public:
    void addInteger() { m_integer = true; }
    void addReal() { m_real = true; }
    void addText(QByteArrayView utf8);   // as stored; its width is counted as QString reads it
    void addBlob() { m_blob = true; }
    ColumnType result() const;

private:
    bool m_blob = false;
    bool m_text = false;
    bool m_real = false;
    bool m_integer = false;
    int m_longest = 0;
};

} // namespace lm
