/*
 * A plain-text label that shows its field through a FieldLink. It sets no writer, so it never
 * writes.
 */
#include "platform/widgets/DbText.h"

namespace lm::widgets {

DbText::DbText(QWidget *parent) : QLabel(parent), m_link(new FieldLink(this, DataControlKind::Text))
{
    setTextFormat(Qt::PlainText);
    m_link->setReader([this](Field *) { setText(m_link->fieldText()); });
    m_link->refresh();
}

void DbText::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

} // namespace lm::widgets
