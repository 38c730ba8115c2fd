#pragma once

#include "platform/core/DataTypes.h"

#include <QString>
#include <QStringList>

namespace lm::testing {

// One value as the checks of tests spell it: a real always with its decimal point ("2.0",
// "12.5"), as SQLite writes a double as text; integers and text as they are; NULL as nullText.
// Tests join values here rather than in SQL, because concatenating a real in SQL spells it
// differently per engine.
inline QString valueText(const QVariant &value, const QString &nullText)
{
    if (!value.isValid() || value.isNull())
        return nullText;
    if (value.typeId() == QMetaType::Double) {
        QString text = QString::number(value.toDouble(), 'g', 15);
        if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n'))
            text += QStringLiteral(".0");
        return text;
    }
    return value.toString();
}

// The rows of a result as one text, in their order: the values of a row joined with
// fieldSeparator, the rows with rowSeparator.
inline QString rowsText(const RowSet &rows, const QString &fieldSeparator = QStringLiteral(":"),
                        const QString &rowSeparator = QStringLiteral(","), const QString &nullText = QStringLiteral("-"))
{
    QStringList lines;
    for (const Row &row : rows.rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << valueText(value, nullText);
        lines << values.join(fieldSeparator);
    }
    return lines.join(rowSeparator);
}

} // namespace lm::testing
