/*
 * Binds a QCheckBox to a field through a FieldLink. The reader turns the field into a check state
 * through stateOf. The writer, run after each click in nextCheckState, stores that state as a
 * boolean or as the first configured text.
 */
#include "platform/widgets/DbCheckBox.h"

#include "platform/dataset/Field.h"

namespace lm::widgets {

namespace {
QStringList values(const QString &text)
{
    // Parts are not trimmed: "Yes; No" gives "Yes" and " No", and the second matches only text
    // with the leading space.
    return text.split(QLatin1Char(';'));
}
} // namespace

DbCheckBox::DbCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent), m_link(new FieldLink(this, DataControlKind::CheckBox))
{
    m_link->setReader([this](Field *field) { setCheckState(field ? stateOf(*field) : Qt::Unchecked); });
    m_link->setWriter([this](Field &field) {
        const bool checked = checkState() == Qt::Checked;
        if (field.dataType() == FieldType::Boolean)
            field.setAsBoolean(checked);
        else
            field.setText(checked ? m_checked.value(0) : m_unchecked.value(0));
    });
    m_link->refresh();
}

void DbCheckBox::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

void DbCheckBox::setValueChecked(const QString &text)
{
    m_checked = values(text);
    // Reset so the shown state is worked out again against the new values.
    m_link->reset();
}

void DbCheckBox::setValueUnchecked(const QString &text)
{
    m_unchecked = values(text);
    m_link->reset();
}

Qt::CheckState DbCheckBox::stateOf(const Field &field) const
{
    if (field.isNull())
        return Qt::PartiallyChecked;
    if (field.dataType() == FieldType::Boolean)
        return field.asBoolean() ? Qt::Checked : Qt::Unchecked;
    const QString text = field.text();
    if (m_checked.contains(text, Qt::CaseInsensitive))
        return Qt::Checked;
    if (m_unchecked.contains(text, Qt::CaseInsensitive))
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

void DbCheckBox::nextCheckState()
{
    // When the link cannot start editing, the click leaves the box unchanged; a partly checked box
    // otherwise goes to checked.
    if (!m_link->edit())
        return;
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_link->write();
}

} // namespace lm::widgets
