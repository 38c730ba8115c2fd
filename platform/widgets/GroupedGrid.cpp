/*
 * Adds grouping to a DbGrid. A GroupPanel above the grid collects field names dragged from the
 * grid's titles or chosen in the title menu; once any field is grouped, the grid is hidden and a
 * tree view shows one bold header row per distinct value of each grouped field, nested in the
 * order the fields were added. Field names travel as UTF-8 in a MIME type of their own. Row
 * changes in the grid's model queue one rebuild, which fetches every row, regroups and copies
 * column visibility and widths from the grid. Activating a data row selects it in the grid and
 * emits the grid's doubleClicked.
 */
#include "platform/widgets/GroupedGrid.h"

#include "platform/core/FloatFormat.h"
#include "platform/dataset/Field.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/GridFooter.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace lm::widgets {

namespace {

// Holds the source row number on data-row cells only; header rows lack it, which openRow uses to
// tell them apart.
constexpr int kSourceRole = Qt::UserRole + 1;

// Starts dragging a field name; returns the widget it was dropped on (nullptr: none).
QObject *dragField(QWidget *source, const QString &fieldName, Qt::DropAction action)
{
    auto *drag = new QDrag(source);
    auto *data = new QMimeData;
    // The text copy lets targets that take plain text accept the drag too.
    data->setData(GroupPanel::mimeType(), fieldName.toUtf8());
    data->setText(fieldName);
    drag->setMimeData(data);
    // exec runs until the drop ends, so target() then names where it landed.
    drag->exec(action);
    return drag->target();
}

bool dragStarts(const QPoint &from, const QMouseEvent *event)
{
    // Left button held and moved at least the platform's drag distance, measured as a Manhattan
    // length.
    return (event->buttons() & Qt::LeftButton)
           && (event->position().toPoint() - from).manhattanLength() >= QApplication::startDragDistance();
}

} // namespace

GroupedGrid::GroupedGrid(DbGrid *grid, QWidget *parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_panel(new GroupPanel(this))
    , m_view(new QTreeView(this))
    , m_model(new QStandardItemModel(this))
{
    m_view->setObjectName(QStringLiteral("groupedView"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAlternatingRowColors(true);
    m_view->header()->setDefaultAlignment(Qt::AlignCenter);
    // Hidden until a field is grouped; rebuild swaps the two views.
    m_view->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel);
    // Adding the grid to this layout moves it into this widget.
    layout->addWidget(grid, 1);
    layout->addWidget(m_view, 1);
    // Mouse events on a header reach its viewport, so the filter sits there.
    grid->horizontalHeader()->viewport()->installEventFilter(this);
    connect(m_panel, &GroupPanel::dropped, this, &GroupedGrid::groupBy);
    connect(m_panel, &GroupPanel::draggedOut, this, &GroupedGrid::ungroup);
    // Activation is the double click and Enter alike.
    connect(m_view, &QAbstractItemView::activated, this, &GroupedGrid::openRow);
    // By keyboard or without dragging: the column titles' own menu groups and ungroups.
    for (QHeaderView *header : {grid->horizontalHeader(), m_view->header()}) {
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this,
                [this, header](const QPoint &at) { showTitleMenu(header, at); });
    }
    DataSetModel *rows = grid->dataSetModel();
    connect(rows, &QAbstractItemModel::modelReset, this, &GroupedGrid::rowsChanged);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &GroupedGrid::rowsChanged);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &GroupedGrid::rowsChanged);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &GroupedGrid::rowsChanged);
    // Shows the panel's hint and the plain grid before anything is grouped.
    rebuild();
}

void GroupedGrid::groupBy(const QString &fieldName)
{
    // A field already grouped, compared without case, or one with no column in the grid is
    // ignored, so a stray drop does nothing.
    if (m_fields.contains(fieldName, Qt::CaseInsensitive) || m_grid->dataSetModel()->columnOf(fieldName) < 0)
        return;
    // The list order is the nesting order, first field outermost.
    m_fields.append(fieldName);
    rebuild();
}

void GroupedGrid::ungroup(const QString &fieldName)
{
    // Removes every case-insensitive match.
    m_fields.removeIf([&](const QString &field) { return field.compare(fieldName, Qt::CaseInsensitive) == 0; });
    rebuild();
}

QMenu *GroupedGrid::titleMenu(int column)
{
    auto *menu = new QMenu(this);
    const Field *field = m_grid->dataSetModel()->fieldAt(column);
    // Grouping is offered only for a field not already grouped.
    if (field && !m_fields.contains(field->fieldName(), Qt::CaseInsensitive)) {
        const QString name = field->fieldName();
        menu->addAction(QStringLiteral("按此列分组"), this, [this, name] { groupBy(name); });
    }
    if (!m_fields.isEmpty()) {
        menu->addAction(QStringLiteral("取消全部分组"), this, [this] {
            m_fields.clear();
            rebuild();
        });
    }
    return menu;
}

void GroupedGrid::showTitleMenu(QHeaderView *header, const QPoint &at)
{
    // Negative when the click falls outside every section.
    const int column = header->logicalIndexAt(at);
    if (column < 0)
        return;
    QMenu *menu = titleMenu(column);
    // The popup deletes itself when closed; an empty menu is deleted at once instead.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty())
        delete menu;
    else
        menu->popup(header->viewport()->mapToGlobal(at));
}

bool GroupedGrid::eventFilter(QObject *watched, QEvent *event)
{
    QHeaderView *header = m_grid->horizontalHeader();
    if (watched == header->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressAt = mouse->position().toPoint();
            // The press point feeds the drag threshold; the section is -1 when the press hit no
            // title.
            m_pressedSection = header->logicalIndexAt(m_pressAt);
        } else if (event->type() == QEvent::MouseMove && m_pressedSection >= 0
                   && dragStarts(m_pressAt, static_cast<QMouseEvent *>(event))) {
            const Field *field = m_grid->dataSetModel()->fieldAt(m_pressedSection);
            // Reset first so one press starts at most one drag.
            m_pressedSection = -1;
            if (field)
                dragField(header, field->fieldName(), Qt::CopyAction);
            // The move is consumed, so the header does not also act on it.
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressedSection = -1;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Once control returns to the event loop, when whoever changed the rows has also given the
// fields their titles and formats.
void GroupedGrid::rowsChanged()
{
    // Nothing grouped means the grid shows its rows directly; a rebuild already queued covers this
    // change too.
    if (m_fields.isEmpty() || m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void GroupedGrid::rebuild()
{
    // Cleared first so changes made after this call queue another rebuild.
    m_rebuildQueued = false;
    DataSetModel *rows = m_grid->dataSetModel();
    QStringList titles;
    for (const QString &field : std::as_const(m_fields))
        titles << rows->headerData(rows->columnOf(field), Qt::Horizontal).toString();
    m_panel->setFields(m_fields, titles);
    m_model->clear();
    const bool grouped = !m_fields.isEmpty();
    // The keyboard follows whichever view is showing.
    QWidget *shown = grouped ? static_cast<QWidget *>(m_view) : m_grid;
    QWidget *hidden = grouped ? static_cast<QWidget *>(m_grid) : m_view;
    // Focus is taken over only when the view being hidden held it.
    const bool hadFocus = hidden->hasFocus();
    hidden->setVisible(false);
    shown->setVisible(true);
    if (hadFocus)
        shown->setFocus();
    // Ungrouped, the tree stays cleared and hidden.
    if (!grouped)
        return;
    // Fetching every packet makes group counts and sums cover all rows, not only those loaded.
    while (rows->canFetchMore({}))
        rows->fetchMore({});
    QStringList headers;
    for (int column = 0; column < rows->columnCount(); ++column)
        headers << rows->headerData(column, Qt::Horizontal).toString();
    m_model->setHorizontalHeaderLabels(headers);
    QList<int> all;
    for (int row = 0; row < rows->rowCount(); ++row)
        all << row;
    addGroups(m_model->invisibleRootItem(), all, 0);
    m_view->expandAll();
    // The grid's widths, wider where a header row's text or sum needs it.
    for (int column = 0; column < rows->columnCount(); ++column) {
        m_view->setColumnHidden(column, m_grid->isColumnHidden(column));
        m_view->resizeColumnToContents(column);
        // The wider of the grid's width and the content's width.
        m_view->setColumnWidth(column, std::max(m_grid->columnWidth(column), m_view->columnWidth(column)));
    }
}

// Under `parent`: a header row per value of the level's field, in the order the values first
// appear, with its rows below; past the last level the rows themselves.
void GroupedGrid::addGroups(QStandardItem *parent, const QList<int> &rows, int level)
{
    DataSetModel *source = m_grid->dataSetModel();
    const int columns = source->columnCount();
    // Past the last grouped field: each source row becomes a line of plain cells keeping text,
    // alignment and source row.
    if (level == m_fields.size()) {
        for (int row : rows) {
            QList<QStandardItem *> cells;
            for (int column = 0; column < columns; ++column) {
                const QModelIndex index = source->index(row, column);
                auto *cell = new QStandardItem(index.data().toString());
                cell->setData(index.data(Qt::TextAlignmentRole), Qt::TextAlignmentRole);
                cell->setData(row, kSourceRole);
                cells << cell;
            }
            parent->appendRow(cells);
        }
        return;
    }
    const int groupColumn = source->columnOf(m_fields.at(level));
    const QString title = source->headerData(groupColumn, Qt::Horizontal).toString();
    QStringList values;
    QHash<QString, QList<int>> groups;
    for (int row : rows) {
        // Rows are grouped by the cell's displayed text.
        const QString value = source->index(row, groupColumn).data().toString();
        // values keeps first-appearance order, which the hash does not: values A, B, A give groups
        // A in rows 0 and 2, then B in row 1.
        if (!groups.contains(value))
            values << value;
        groups[value] << row;
    }
    for (const QString &value : std::as_const(values)) {
        const QList<int> &members = groups[value];
        QList<QStandardItem *> cells;
        for (int column = 0; column < columns; ++column) {
            auto *cell = new QStandardItem;
            const Field *field = source->fieldAt(column);
            if (column == 0) {
                // The first cell names the field, the value and how many rows the group holds.
                cell->setText(QStringLiteral("%1：%2（%3 条）").arg(title, value).arg(members.size()));
            } else if (field && m_grid->footer()->hasSum(field->fieldName())) {
                double sum = 0;
                for (int row : members)
                    sum += source->index(row, column).data(Qt::UserRole).toDouble();
                const QString format = field->displayFormat();
                cell->setText(format.isEmpty() ? QString::number(sum) : formatFloat(sum, format));
                cell->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
            }
            // Every cell of a header row is bold, empty ones included.
            QFont bold = cell->font();
            bold.setBold(true);
            cell->setFont(bold);
            cells << cell;
        }
        parent->appendRow(cells);
        // The group's rows and deeper groups hang under its first cell.
        addGroups(cells.first(), members, level + 1);
    }
}

void GroupedGrid::openRow(const QModelIndex &index)
{
    // Read from column 0 of the activated row; header rows carry no source row and are ignored.
    const QVariant row = m_model->itemFromIndex(index.siblingAtColumn(0))->data(kSourceRole);
    if (!row.isValid())
        return;
    const QModelIndex cell = m_grid->dataSetModel()->index(row.toInt(), 0);
    m_grid->setCurrentIndex(cell);
    // Handlers connected to the grid then open the row as if it had been double-clicked there.
    emit m_grid->doubleClicked(cell);
}

GroupPanel::GroupPanel(QWidget *parent)
    : QWidget(parent)
    , m_hint(new QLabel(QStringLiteral("拖动列标题到此处，按该列分组"), this))
{
    setObjectName(QStringLiteral("groupPanel"));
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette shade = palette();
    // Shades the panel with the palette's Mid colour, the hint in BrightText.
    shade.setColor(QPalette::Window, shade.color(QPalette::Mid));
    setPalette(shade);
    m_hint->setForegroundRole(QPalette::BrightText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_hint);
    // The stretch stays last, so titles inserted before it pack to the left.
    layout->addStretch(1);
}

QString GroupPanel::mimeType()
{
    return QStringLiteral("application/x-lm-grid-field");
}

void GroupPanel::setFields(const QStringList &fields, const QStringList &titles)
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    // A title may be the one being dragged out, still handling its mouse event.
    for (QLabel *old : std::as_const(m_titles)) {
        row->removeWidget(old);
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    m_titles.clear();
    for (int i = 0; i < fields.size(); ++i) {
        auto *title = new QLabel(titles.value(i), this);
        // The object name carries the field name, read back when the title is dragged out.
        title->setObjectName(fields.at(i));
        title->setFrameShape(QFrame::StyledPanel);
        title->setAutoFillBackground(true);
        title->setBackgroundRole(QPalette::Button);
        title->setMargin(3);
        title->setCursor(Qt::OpenHandCursor);
        title->installEventFilter(this);
        // Inserted just before the trailing stretch, after the hint and earlier titles.
        row->insertWidget(row->count() - 1, title);
        title->show();
        m_titles << title;
    }
    // The hint shows only while nothing is grouped.
    m_hint->setVisible(fields.isEmpty());
}

void GroupPanel::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags carrying a field name are accepted.
    if (event->mimeData()->hasFormat(mimeType()))
        event->acceptProposedAction();
}

void GroupPanel::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(mimeType()))
        return;
    event->acceptProposedAction();
    emit dropped(QString::fromUtf8(event->mimeData()->data(mimeType())));
}

bool GroupPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto *title = qobject_cast<QLabel *>(watched);
    // Other objects and titles already replaced pass through untouched.
    if (!title || !m_titles.contains(title))
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
    } else if (event->type() == QEvent::MouseMove && dragStarts(m_pressAt, static_cast<QMouseEvent *>(event))) {
        const QString field = title->objectName();
        // A move drag: the title leaves the panel unless it lands back on it.
        QObject *target = dragField(title, field, Qt::MoveAction);
        auto *onto = qobject_cast<QWidget *>(target);
        // Landing on the panel or any widget inside it keeps the group; anywhere else ungroups the
        // field.
        if (onto != this && !isAncestorOf(onto))
            emit draggedOut(field);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace lm::widgets
