#pragma once

#include "platform/dataset/FieldDef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace lm {

class ClientDataSet;

// One column of a client dataset. Reading a field gives its value in the dataset's active
// row: the current row, the row being edited, or the row OnCalcFields / OnFilterRecord /
// a grid is looking at. Writing needs the dataset in Edit or Insert state.
class Field
{
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    ClientDataSet *dataSet() const { return m_dataSet; }
    QString fieldName() const { return m_def.name; }
    int index() const { return m_index; }          // position in the dataset's field list
    FieldType dataType() const { return m_def.type; }
    FieldKind kind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    bool isPersistent() const { return m_persistent; }
    bool isNumeric() const;
    bool isText() const;
    bool isTemporal() const;

    QString displayLabel() const;
    void setDisplayLabel(const QString &label) { m_def.displayLabel = label; }
    QString displayFormat() const { return m_def.displayFormat; }
    void setDisplayFormat(const QString &format) { m_def.displayFormat = format; }
    // The explicit edit format, or for numbers the display format without ",".
    QString editFormat() const;
    void setEditFormat(const QString &format) { m_def.editFormat = format; }
    bool isVisible() const { return m_def.visible; }
    void setVisible(bool visible) { m_def.visible = visible; }
    bool isReadOnly() const { return m_def.readOnly; }
    void setReadOnly(bool readOnly) { m_def.readOnly = readOnly; }
    bool isRequired() const { return m_def.required; }
    void setRequired(bool required) { m_def.required = required; }
    // Right for numbers, left for everything else unless set.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    FieldEvents &events() { return m_def.events; }
    const FieldEvents &events() const { return m_def.events; }
    void setFormula(std::function<QVariant(ClientDataSet &)> formula) { m_def.formula = std::move(formula); }

    // Everything that defines the field, to define the same field on another dataset.
    FieldDef def() const { return m_def; }

    // Values. A null is an invalid QVariant; dates come as QDate, date-times as QDateTime.
    QVariant value() const;
    void setValue(const QVariant &value);
    bool isNull() const;
    void clear() { setValue(QVariant()); }
    // The value as fetched from the server (null for a row inserted here).
    QVariant oldValue() const;

    QVariant asVariant() const { return value(); }
    void setAsVariant(const QVariant &value) { setValue(value); }
    QString asString() const;                 // "" for null
    void setAsString(const QString &text);    // parsed as the field's type; "" is null except for text
    qint64 asInteger() const;                 // 0 for null
    void setAsInteger(qint64 value);
    double asFloat() const;                   // 0 for null
    void setAsFloat(double value);
    bool asBoolean() const;                   // false for null
    void setAsBoolean(bool value);
    QDateTime asDateTime() const;             // invalid for null
    void setAsDateTime(const QDateTime &value);
    QDate asDate() const;                     // invalid for null
    void setAsDate(const QDate &value);

    // The text for editing: OnGetText, else numbers through the edit format.
    QString text() const;
    // The text for display: OnGetText, else numbers through the display format.
    QString displayText() const;
    // Text typed by the user: OnSetText, else parsed as setAsString does.
    void setText(const QString &text);

private:
    friend class ClientDataSet;
    Field(ClientDataSet *dataSet, const FieldDef &def, bool persistent);

    const QVariant &stored() const;
    void store(const QVariant &value);
    QString formattedText(const QString &format) const;

    ClientDataSet *m_dataSet;
    FieldDef m_def;
    FieldType m_definedType;   // the type the definition asked for (Unknown: the server's)
    bool m_persistent;
    int m_index = -1;
    Qt::Alignment m_alignment;
};

} // namespace lm
