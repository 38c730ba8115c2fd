#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <QVariant>
#include <functional>

namespace lm {

class Field;

// Field-level hooks. They belong to the field, so clearing a dataset's hooks leaves them.
struct FieldEvents
{
    // After the field's value was set (also when the new value equals the old one).
    std::function<void(Field &)> onChange;
    // Before a value is stored; throw lm::DataError to refuse it.
    std::function<void(Field &, const QVariant &newValue)> onValidate;
    // Supplies the field's text: displayText is true for display, false for editing.
    std::function<void(Field &, QString &text, bool displayText)> onGetText;
    // Replaces the parsing of text set through Field::setText.
    std::function<void(Field &, const QString &text)> onSetText;
};

// A field defined before the dataset opens (a persistent field). Its properties win over
// what the server describes: a type other than Unknown converts the server's values.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Unknown; // Unknown: take the server's type
    FieldKind kind = FieldKind::Data;
    int size = 0;
    QString displayLabel;                // empty: the field name
    QString displayFormat;
    QString editFormat;                  // empty: the display format without ","
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    FieldEvents events;
    // For calculated and internally calculated fields: the value for the row being
    // calculated (read the other fields through the dataset). Runs before OnCalcFields, and
    // unlike it is not part of the dataset's hook set.
    std::function<QVariant(ClientDataSet &)> formula;
};

} // namespace lm
