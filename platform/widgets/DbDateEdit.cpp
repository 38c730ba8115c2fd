/*
 * Binds DateEdit to a field through a FieldLink. The reader shows the field's date with m_showing
 * set, so the dateChanged it causes is not reported as user input. Any other date change marks the
 * link changed.
 */
#include "platform/widgets/DbDateEdit.h"

#include "platform/core/DateText.h"
#include "platform/dataset/Field.h"

#include <QScopedValueRollback>

namespace lm::widgets {

DbDateEdit::DbDateEdit(QWidget *parent)
    : DateEdit(parent), m_link(new FieldLink(this, DataControlKind::DateEdit))
{
    m_link->setReader([this](Field *field) {
        QScopedValueRollback<bool> showing(m_showing, true);
        // With no field bound, the edit shows empty.
        setValue(field ? field->asDate() : QDate());
    });
    // Through the field's text, so that OnSetText sees what the user entered.
    m_link->setWriter([this](Field &field) { field.setText(formatDate(value())); });
    m_link->setInputAcceptor([this](bool accepts) { setReadOnly(!accepts); });
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_showing)
            m_link->userChanged();
    });
    m_link->refresh();
}

void DbDateEdit::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

} // namespace lm::widgets
