#pragma once

#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// Arrangements of MDI children that leave one window (the navigation panel) alone: Qt's own
// cascade and tile move and resize every child.
namespace lm::widgets::mdi {

// The child whose window name (the widget's objectName) equals name exactly.
QMdiSubWindow *findChild(QMdiArea *area, const QString &name);
int childCount(QMdiArea *area);

// Every child but `keep` back to normal size, then stacked from the top left corner.
void cascade(QMdiArea *area, QMdiSubWindow *keep);
// Every child but `keep` back to normal size, then tiled as full-width rows.
void tileHorizontally(QMdiArea *area, QMdiSubWindow *keep);
// Every child but `keep` minimised, the icons lined up along the bottom edge.
void minimizeAll(QMdiArea *area, QMdiSubWindow *keep);
// Every child but `keep` closed (each may refuse).
void closeAll(QMdiArea *area, QMdiSubWindow *keep);

// A window shown as an MDI child: its frame around the window's own size, centred in the MDI
// area (kept inside it when larger). Nothing for a window that is not an MDI child.
void centreInArea(QWidget *window);

} // namespace lm::widgets::mdi
