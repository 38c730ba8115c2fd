/*
 * Arranges, minimises or closes every MDI child but one, and centres a child's frame in its area.
 * Each arrangement works on a copy of the other children in creation order from others(), so later
 * windows come later in every stack or row.
 */
#include "platform/widgets/MdiTools.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace lm::widgets::mdi {

namespace {
QList<QMdiSubWindow *> others(QMdiArea *area, QMdiSubWindow *keep)
{
    QList<QMdiSubWindow *> list;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder)) {
        if (w != keep)
            list << w;
    }
    return list;
}
} // namespace

QMdiSubWindow *findChild(QMdiArea *area, const QString &name)
{
    for (QMdiSubWindow *w : area->subWindowList()) {
        if (w->widget() && w->widget()->objectName() == name)
            return w;
    }
    return nullptr;
}

int childCount(QMdiArea *area)
{
    return area->subWindowList().size();
}

void cascade(QMdiArea *area, QMdiSubWindow *keep)
{
    const QList<QMdiSubWindow *> list = others(area, keep);
    const QRect space = area->viewport()->rect();
    // Each window sits one title bar height plus 2 pixels below and to the right of the previous
    // one.
    const int step = area->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, list.value(0)) + 2;
    int offset = 0;
    for (QMdiSubWindow *w : list) {
        w->showNormal();
        const QSize size(qMax(w->minimumWidth(), space.width() * 2 / 3),
                         qMax(w->minimumHeight(), space.height() * 2 / 3));
        // Example: in a 900×600 viewport the windows are 600×400 with a 22-pixel step; offsets run
        // from 0 to 198, then 220 + 400 passes 600 and the next window starts again at 0.
        if (offset + size.height() > space.height() || offset + size.width() > space.width())
            offset = 0;
        w->setGeometry(QRect(QPoint(offset, offset), size));
        w->raise();
        offset += step;
    }
}

void tileHorizontally(QMdiArea *area, QMdiSubWindow *keep)
{
    const QList<QMdiSubWindow *> list = others(area, keep);
    // Returning here avoids dividing by zero.
    if (list.isEmpty())
        return;
    const QRect space = area->viewport()->rect();
    // Integer division: seven windows in 600 pixels get 85 each, leaving 5 pixels unused at the
    // bottom.
    const int rowHeight = space.height() / int(list.size());
    int top = 0;
    for (QMdiSubWindow *w : list) {
        w->showNormal();
        w->setGeometry(0, top, space.width(), qMax(rowHeight, w->minimumHeight()));
        top += rowHeight;
    }
}

void minimizeAll(QMdiArea *area, QMdiSubWindow *keep)
{
    const QList<QMdiSubWindow *> list = others(area, keep);
    const QRect space = area->viewport()->rect();
    int left = 0;
    for (QMdiSubWindow *w : list) {
        // The window is minimised first, so size() below is the icon's size.
        w->showMinimized();
        const QSize icon = w->size();
        if (left > 0 && left + icon.width() > space.width())
            left = 0;
        // QRect::bottom() is top + height - 1, hence the +1.
        w->move(left, space.bottom() - icon.height() + 1);
        left += icon.width();
    }
}

void closeAll(QMdiArea *area, QMdiSubWindow *keep)
{
    for (QMdiSubWindow *w : others(area, keep))
        w->close();
}

void centreInArea(QWidget *window)
{
    auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!frame || !frame->mdiArea())
        return;
    // The frame's hint is the window's hint plus the frame's borders and title bar.
    frame->resize(window->size() + frame->sizeHint() - window->sizeHint());
    const QRect area = frame->mdiArea()->viewport()->rect();
    const QPoint topLeft = area.center() - frame->rect().center();
    frame->move(std::max(0, topLeft.x()), std::max(0, topLeft.y()));
}

} // namespace lm::widgets::mdi
