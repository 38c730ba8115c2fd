#pragma once

#include <QColor>
#include <QLabel>

namespace lm::widgets {

// A caption or picture that acts like a link: it changes colour under the mouse and reports
// clicks. A disabled label ignores clicks.
class LinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit LinkLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setColors(const QColor &normal, const QColor &hover);
    QColor textColor() const;

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void paintWith(const QColor &color);

    QColor m_normal = Qt::black;
    QColor m_hover = Qt::red;
};

} // namespace lm::widgets
