#pragma once

#include <QStringList>
#include <QWidget>

class QHeaderView;
class QLabel;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace lm::widgets {

class DbGrid;
class GroupPanel;

// A DbGrid with a group panel above it. Dragging a column title into the panel groups the
// rows by that column (more titles: groups within groups); the rows then show under a header
// row per value with the count of its rows and the sums of the columns the grid's footer
// sums, rebuilt once the rows change. Dragging a title from the panel back out ends that
// grouping; with none left the plain grid shows again. The column titles' menu does the same
// without dragging. A double click or Enter on a grouped row acts as a double click on that row
// of the grid; the keyboard focus moves with the view that shows.
class GroupedGrid : public QWidget
{
    Q_OBJECT

public:
    // Takes the grid into this widget.
    explicit GroupedGrid(DbGrid *grid, QWidget *parent = nullptr);

    DbGrid *grid() const { return m_grid; }
    GroupPanel *panel() const { return m_panel; }
    QTreeView *groupedView() const { return m_view; }
    // The fields the rows are grouped by, outermost first.
    QStringList groupFields() const { return m_fields; }

    void groupBy(const QString &fieldName);
    void ungroup(const QString &fieldName);
    // The column title's menu: "按此列分组" for a column not grouped yet, "取消全部分组" while
    // grouped. The caller owns it.
    QMenu *titleMenu(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rowsChanged();
    void rebuild();
    void addGroups(QStandardItem *parent, const QList<int> &rows, int level);
    void openRow(const QModelIndex &index);
    void showTitleMenu(QHeaderView *header, const QPoint &at);

    DbGrid *m_grid;
    GroupPanel *m_panel;
    QTreeView *m_view;
    QStandardItemModel *m_model;
    QStringList m_fields;
    QPoint m_pressAt;
    int m_pressedSection = -1;
    bool m_rebuildQueued = false;
};

// The strip above a grouped grid: a hint while nothing is grouped, else one title per group
// field. It takes column titles dropped on it; a title dragged out of it is let go.
class GroupPanel : public QWidget
{
    Q_OBJECT

public:
    explicit GroupPanel(QWidget *parent = nullptr);

    void setFields(const QStringList &fields, const QStringList &titles);

    // The type of the drag data: the field name of a column title.
    static QString mimeType();

signals:
    void dropped(const QString &fieldName);
    void draggedOut(const QString &fieldName);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_hint;
    QList<QLabel *> m_titles;
    QPoint m_pressAt;
};

} // namespace lm::widgets
