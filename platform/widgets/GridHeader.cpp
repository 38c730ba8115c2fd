/*
 * A horizontal header that keeps a sort mark per logical column and paints it as the style's up or
 * down arrow at the section's right edge, widening the section's size hint so the title and arrow
 * both fit.
 */
#include "platform/widgets/GridHeader.h"

#include <QPainter>
#include <QStyleOption>

namespace lm::widgets {

namespace {
constexpr int kMarkWidth = 12;
}

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
}

void GridHeader::setSortMark(int column, SortMark mark)
{
    // None removes the entry, so the hash holds only marked columns.
    if (mark == SortMark::None)
        m_marks.remove(column);
    else
        m_marks.insert(column, mark);
    viewport()->update();
}

void GridHeader::clearSortMarks()
{
    m_marks.clear();
    viewport()->update();
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const SortMark mark = sortMark(logicalIndex);
    if (mark == SortMark::None) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The title keeps the middle; the mark sits at the right edge.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    QStyleOption option;
    option.initFrom(this);
    // A 12 px square 2 px inside the right edge and centred vertically: a section with right 100
    // and centre y 10 gives x 86, y 5.
    option.rect = QRect(rect.right() - kMarkWidth - 2, rect.center().y() - kMarkWidth / 2 + 1, kMarkWidth, kMarkWidth);
    style()->drawPrimitive(mark == SortMark::Ascending ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                           &option, painter, this);
}

QSize GridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (sortMark(logicalIndex) != SortMark::None)
        size.rwidth() += kMarkWidth + 4;
    return size;
}

} // namespace lm::widgets
