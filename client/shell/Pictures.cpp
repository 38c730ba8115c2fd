/*
 * Paints the client's pictures at run time with QPainter: a blue gradient, translucent hill shapes
 * and white titles in the same bold font.
 */
#include "client/shell/Pictures.h"

#include "client/shell/Product.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace lm::shell {

namespace {
// Every picture uses this one face; the size is set in pixels so text is the same size whatever
// the screen's DPI.
QFont titleFont(int pixelSize, bool bold = true)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Fills from the bottom-left corner up along a curve to the right edge, `height` pixels above the
// bottom. Example: on 400 x 300 it ends at (400, 209) for height 90. The +1 offsets make the fill
// cover the last row and column.
void paintHills(QPainter &p, const QRect &r, const QColor &color, int height)
{
    QPainterPath path;
    path.moveTo(r.left(), r.bottom() + 1);
    path.cubicTo(r.left() + r.width() * 0.3, r.bottom() - height * 1.6,
                 r.left() + r.width() * 0.6, r.bottom() - height * 0.2, r.right() + 1, r.bottom() - height);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, color);
}
} // namespace

QPixmap splashPicture(const QString &footer)
{
    QPixmap pixmap(400, 300);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(36, 84, 160));
    sky.setColorAt(1, QColor(150, 196, 240));
    p.fillRect(pixmap.rect(), sky);
    // The wide, faint layer is drawn first, and the lower, brighter one over it.
    paintHills(p, pixmap.rect(), QColor(255, 255, 255, 60), 90);
    paintHills(p, pixmap.rect(), QColor(255, 255, 255, 110), 45);
    p.setPen(Qt::white);
    p.setFont(titleFont(30));
    p.drawText(QRect(0, 70, 400, 50), Qt::AlignCenter, productTitle());
    p.setFont(titleFont(16, false));
    p.drawText(QRect(0, 122, 400, 30), Qt::AlignCenter, productVersion());
    p.setPen(QColor(30, 60, 110));
    p.setFont(titleFont(12, false));
    // The rectangle ends at 392, leaving an 8-pixel margin to the right edge.
    p.drawText(QRect(0, 262, 392, 30), Qt::AlignRight | Qt::AlignVCenter, footer);
    p.setPen(QColor(20, 50, 100));
    // Shrinking by one pixel keeps the border's right and bottom lines inside the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap addressPicture(const QSize &size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(226, 236, 252));
    g.setColorAt(1, QColor(176, 202, 240));
    p.fillRect(pixmap.rect(), g);
    // A 34-pixel band at the top holds the title.
    p.fillRect(QRect(0, 0, size.width(), 34), QColor(52, 100, 176));
    p.setPen(Qt::white);
    p.setFont(titleFont(14));
    p.drawText(QRect(12, 0, size.width() - 24, 34), Qt::AlignLeft | Qt::AlignVCenter, productTitle());
    p.setPen(QColor(52, 100, 176));
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QPixmap bannerPicture(const QSize &size, const QString &title)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(40, 90, 170));
    g.setColorAt(1, QColor(130, 180, 235));
    p.fillRect(pixmap.rect(), g);
    paintHills(p, pixmap.rect(), QColor(255, 255, 255, 50), size.height() / 2);
    p.setPen(Qt::white);
    // The title is a third of the height but never below 14 pixels: a 64-pixel banner gives 21.
    p.setFont(titleFont(qMax(14, size.height() / 3)));
    p.drawText(pixmap.rect().adjusted(16, 0, -16, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    return pixmap;
}

QPixmap itemPicture(const QString &caption, const QColor &color, int size)
{
    QPixmap pixmap(size, size);
    // The rounded corners leave pixels unpainted, so the pixmap is cleared to transparent first.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, color.lighter(140));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(color.darker(130));
    // The corner radius is a sixth of the size: 8 for the default 48.
    p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    p.setPen(Qt::white);
    p.setFont(titleFont(size / 2));
    // Only the caption's first character is drawn.
    p.drawText(pixmap.rect(), Qt::AlignCenter, caption.left(1));
    return pixmap;
}

} // namespace lm::shell
