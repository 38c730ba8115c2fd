#pragma once

#include <QColor>
#include <QPushButton>

namespace lm::widgets {

// A flat push button with a background colour of its own (group buttons of side panels).
class FlatButton : public QPushButton
{
    Q_OBJECT

public:
    explicit FlatButton(const QString &text = {}, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

private:
    QColor m_color = Qt::white;
};

} // namespace lm::widgets
