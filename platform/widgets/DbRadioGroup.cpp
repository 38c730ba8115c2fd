/*
 * Keeps a radio-button group in step with a field. Button ids equal item indexes, so checkedId()
 * gives the item index directly. The reader checks the first item whose value matches the field's
 * text, and a click writes through the link at once.
 */
#include "platform/widgets/DbRadioGroup.h"

#include "platform/dataset/Field.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lm::widgets {

DbRadioGroup::DbRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_link(new FieldLink(this, DataControlKind::RadioGroup)),
      m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    m_link->setReader([this](Field *field) {
        int index = -1;
        // The loop stops at the first match; with no field, or no match, index stays -1.
        for (int i = 0; field && i < m_items.size() && index < 0; ++i)
            if (valueAt(i).compare(field->text(), Qt::CaseInsensitive) == 0)
                index = i;
        showIndex(index);
    });
    m_link->setWriter([this](Field &field) {
        // With no button checked the field is left unchanged.
        if (itemIndex() >= 0)
            field.setText(valueAt(itemIndex()));
    });
    connect(m_group, &QButtonGroup::idClicked, m_link, &FieldLink::write);
    m_link->refresh();
}

void DbRadioGroup::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

void DbRadioGroup::setItems(const QStringList &items, const QStringList &values)
{
    // Deleting a button also takes it out of the group and the layout, so the new buttons' ids
    // start again at 0.
    for (QAbstractButton *button : m_group->buttons())
        delete button;
    m_items = items;
    m_values = values;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_group->addButton(button, i);
        layout()->addWidget(button);
    }
    // Shows the field again against the new items.
    m_link->reset();
}

int DbRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

QAbstractButton *DbRadioGroup::button(int index) const
{
    return m_group->button(index);
}

QString DbRadioGroup::valueAt(int index) const
{
    // For example, with items {"Yes","No"} and values {"Y"}, index 0 gives "Y" and index 1 gives
    // "No". An empty value also falls back to the caption.
    return index < m_values.size() && !m_values.at(index).isEmpty() ? m_values.at(index) : m_items.at(index);
}

void DbRadioGroup::showIndex(int index)
{
    if (index >= 0) {
        m_group->button(index)->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; none may be checked when no value matches.
    m_group->setExclusive(false);
    for (QAbstractButton *button : m_group->buttons())
        button->setChecked(false);
    m_group->setExclusive(true);
}

} // namespace lm::widgets
