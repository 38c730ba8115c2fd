/*
 * Reads and writes one column of a dataset's active row through the dataset. stored() fetches the
 * raw value with activeValue at m_index. store() runs every setter's input through
 * fieldvalue::toStored for the field's type and passes the result to setFieldValue. The typed
 * getters convert the stored form back. The text getters hand over to OnGetText, or else format
 * the value with the display or edit format.
 */
#include "platform/dataset/Field.h"

#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/FieldValue.h"

namespace lm {

Field::Field(ClientDataSet *dataSet, const FieldDef &def, bool persistent)
    : m_dataSet(dataSet), m_def(def), m_definedType(def.type), m_persistent(persistent)
{
}

bool Field::isNumeric() const { return fieldvalue::isNumeric(m_def.type); }
bool Field::isText() const { return fieldvalue::isText(m_def.type); }
bool Field::isTemporal() const { return fieldvalue::isTemporal(m_def.type); }

QString Field::displayLabel() const
{
    // An empty label falls back to the field name.
    return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel;
}

QString Field::editFormat() const
{
    // An explicit edit format always wins; non-numeric fields without one get an empty format.
    if (!m_def.editFormat.isEmpty() || !isNumeric())
        return m_def.editFormat;
    return editFormatOf(m_def.displayFormat);
}

Qt::Alignment Field::alignment() const
{
    // A zero (unset) alignment means the default based on the type.
    if (m_alignment)
        return m_alignment;
    return isNumeric() ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter);
}

const QVariant &Field::stored() const
{
    return m_dataSet->activeValue(m_index);
}

void Field::store(const QVariant &value)
{
    // A value that cannot be converted throws DataError here, before the dataset receives
    // anything.
    m_dataSet->setFieldValue(*this, fieldvalue::toStored(m_def.type, value));
}

QVariant Field::value() const
{
    // Date and DateTime values are kept as text and come back as QDate or QDateTime.
    return fieldvalue::toPublic(m_def.type, stored());
}

void Field::setValue(const QVariant &value)
{
    store(value);
}

bool Field::isNull() const
{
    // Null is only the invalid QVariant, because toStored turns null variants and blank non-text
    // input into it.
    return !stored().isValid();
}

QVariant Field::oldValue() const
{
    return fieldvalue::toPublic(m_def.type, m_dataSet->originalValue(m_index));
}

QString Field::asString() const
{
    return fieldvalue::toText(m_def.type, stored());
}

void Field::setAsString(const QString &text)
{
    store(text);
}

qint64 Field::asInteger() const
{
    const QVariant &v = stored();
    if (!v.isValid())
        return 0;
    // The value is reconverted, so a Float field holding 2.5 reads as 2 and 3.5 as 4, while text
    // such as "1,234" reads as 1234 and text that is not a whole number throws DataError.
    return fieldvalue::toStored(FieldType::LargeInt, fieldvalue::toPublic(m_def.type, v)).toLongLong();
}

void Field::setAsInteger(qint64 value)
{
    store(value);
}

double Field::asFloat() const
{
    const QVariant &v = stored();
    if (!v.isValid())
        return 0.0;
    // Integers widen, booleans give 1.0 or 0.0, and text is parsed after its commas are removed.
    return fieldvalue::toStored(FieldType::Float, v).toDouble();
}

void Field::setAsFloat(double value)
{
    store(value);
}

bool Field::asBoolean() const
{
    const QVariant &v = stored();
    if (!v.isValid())
        return false;
    // Nonzero numbers are true, and text is accepted only from the fixed yes/no word lists.
    return fieldvalue::toStored(FieldType::Boolean, v).toBool();
}

void Field::setAsBoolean(bool value)
{
    store(value);
}

QDateTime Field::asDateTime() const
{
    const QVariant &v = stored();
    if (!v.isValid())
        return {};
    // Stored text goes through the DateTime conversion, so a Date field also reads as a QDateTime
    // on its day.
    return fieldvalue::toPublic(FieldType::DateTime, fieldvalue::toStored(FieldType::DateTime, v)).toDateTime();
}

void Field::setAsDateTime(const QDateTime &value)
{
    // An invalid date-time is stored as null instead of failing to parse.
    store(value.isValid() ? QVariant(value) : QVariant());
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

void Field::setAsDate(const QDate &value)
{
    store(value.isValid() ? QVariant(value) : QVariant());
}

QString Field::formattedText(const QString &format) const
{
    const QVariant &v = stored();
    if (!v.isValid())
        return {};
    if (!format.isEmpty()) {
        // Integer fields are formatted through asFloat too; types that are neither numeric nor
        // temporal ignore the format.
        if (isNumeric())
            return formatFloat(asFloat(), format);
        if (isTemporal())
            return asDateTime().toString(format);
    }
    return fieldvalue::toText(m_def.type, v);
}

QString Field::text() const
{
    QString result;
    // OnGetText replaces formatting entirely; result starts empty, so a hook that leaves it alone
    // yields "".
    if (m_def.events.onGetText)
        m_def.events.onGetText(const_cast<Field &>(*this), result, false);
    else
        result = formattedText(editFormat().isEmpty() ? m_def.displayFormat : editFormat());
    return result;
}

QString Field::displayText() const
{
    QString result;
    if (m_def.events.onGetText)
        m_def.events.onGetText(const_cast<Field &>(*this), result, true);
    else
        result = formattedText(m_def.displayFormat);
    return result;
}

void Field::setText(const QString &text)
{
    // OnSetText replaces parsing, so the hook itself must store a value if one is wanted.
    if (m_def.events.onSetText)
        m_def.events.onSetText(*this, text);
    else
        setAsString(text);
}

} // namespace lm
