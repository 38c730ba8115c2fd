#include "platform/widgets/DbComboBox.h"

#include "platform/dataset/Field.h"

#include <QLineEdit>
#include <QScopedValueRollback>

namespace lm::widgets {

DbComboBox::DbComboBox(QWidget *parent)
    : QComboBox(parent), m_link(new FieldLink(this, DataControlKind::ComboBox))
{
    setInsertPolicy(QComboBox::NoInsert);
    m_link->setReader([this](Field *) {
        QScopedValueRollback<bool> showing(m_showing, true);
        const QString text = m_link->fieldText();
        setCurrentIndex(text.isEmpty() ? -1 : findText(text));
        if (isEditable())
            setEditText(text);
    });
    m_link->setWriter([this](Field &field) { field.setText(currentText()); });
    m_link->setInputAcceptor([this](bool accepts) {
        if (lineEdit())
            lineEdit()->setReadOnly(!accepts);
    });
    connect(this, &QComboBox::editTextChanged, this, [this] {
        if (!m_showing && !m_filling && isEditable())
            m_link->userChanged();
    });
    connect(this, &QComboBox::activated, m_link, &FieldLink::write);
    // Filling the list, also on drop-down, must not change what the combo shows (a new list
    // selects its first entry by itself, which in an editable combo changes its text) and is
    // no input of the user's.
    auto filling = [this] { m_filling = true; };
    auto showFieldAgain = [this] {
        m_filling = false;
        if (!m_link->isModified())
            m_link->reset();
    };
    connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, filling);
    connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, filling);
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, filling);
    connect(model(), &QAbstractItemModel::rowsInserted, this, showFieldAgain);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, showFieldAgain);
    connect(model(), &QAbstractItemModel::modelReset, this, showFieldAgain);
    m_link->refresh();
}

void DbComboBox::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

void DbComboBox::showPopup()
{
    emit dropDown();
    if (m_link->acceptsInput())
        QComboBox::showPopup();
}

} // namespace lm::widgets
