#include "platform/widgets/DbButtonEdit.h"

#include <QToolButton>

namespace lm::widgets {

DbButtonEdit::DbButtonEdit(QWidget *parent)
    : DbEdit(parent, DataControlKind::ButtonEdit), m_button(new QToolButton(this))
{
    m_button->setText(QStringLiteral("..."));
    m_button->setCursor(Qt::ArrowCursor);
    // Pressing the button leaves the focus, and any text being typed, in the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &DbButtonEdit::buttonClicked);
}

void DbButtonEdit::resizeEvent(QResizeEvent *event)
{
    DbEdit::resizeEvent(event);
    const int side = height() - 4;
    m_button->setGeometry(width() - side - 2, 2, side, side);
    setTextMargins(0, 0, side + 2, 0);
}

} // namespace lm::widgets
