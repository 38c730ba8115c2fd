/*
 * A flat push button with a pointing-hand cursor whose background comes from a style sheet,
 * rebuilt each time setColor is called.
 */
#include "platform/widgets/FlatButton.h"

namespace lm::widgets {

FlatButton::FlatButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // Applies the default white so the style sheet is in place before any setColor.
    setColor(m_color);
}

void FlatButton::setColor(const QColor &color)
{
    m_color = color;
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #9cb1d8; "
                                 "padding: 2px; text-align: left; }"
                                 "QPushButton:hover { border-color: #3c64b4; }")
                      .arg(color.name()));
}

} // namespace lm::widgets
