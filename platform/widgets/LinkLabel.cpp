/*
 * Keeps the label's text colour in step with the mouse: the constructor and setColors paint the
 * normal or hover colour, entering and leaving switch between them, and a left-button release
 * inside an enabled label emits clicked.
 */
#include "platform/widgets/LinkLabel.h"

#include <QMouseEvent>

namespace lm::widgets {

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    paintWith(m_normal);
}

void LinkLabel::setColors(const QColor &normal, const QColor &hover)
{
    m_normal = normal;
    m_hover = hover;
    paintWith(underMouse() ? m_hover : m_normal);
}

QColor LinkLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void LinkLabel::paintWith(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void LinkLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    paintWith(m_hover);
}

void LinkLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    paintWith(m_normal);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A release outside the label's rectangle, after the press was dragged away, is no click.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace lm::widgets
