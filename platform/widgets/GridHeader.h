#pragma once

#include <QHash>
#include <QHeaderView>

namespace lm::widgets {

// The title row of a DbGrid. It draws sort marks itself, an up marker for an ascending and a
// down marker for a descending order, on any number of columns.
class GridHeader : public QHeaderView
{
    Q_OBJECT

public:
    enum class SortMark { None, Ascending, Descending };

    explicit GridHeader(QWidget *parent = nullptr);

    void setSortMark(int column, SortMark mark);
    SortMark sortMark(int column) const { return m_marks.value(column, SortMark::None); }
    void clearSortMarks();

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    QHash<int, SortMark> m_marks;
};

} // namespace lm::widgets
