/*
 * Shows a dataset in a QTableView through a DataSetModel, with a GridHeader holding sort marks and
 * a GridFooter strip beneath the rows. The model's currentRowChanged drives followDataSet, which
 * moves the view's current index while m_following is set. A row the user picks goes back to the
 * dataset in currentChanged, and the view returns to the dataset's row if the move fails. Title
 * clicks sort by changing the dataset's index settings, and updateGeometries reserves the footer's
 * strip each time the table lays itself out.
 */
#include "platform/widgets/DbGrid.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGridDelegate.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridHeader.h"
#include "platform/widgets/Guard.h"

#include <QHeaderView>
#include <QScrollBar>

namespace lm::widgets {

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_delegate(new DbGridDelegate(this)),
      m_header(new GridHeader(this)), m_footer(new GridFooter(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Editing stays off until setEditable turns it on, matching the model's default.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    // Scrolling by pixels lets the grid size its scroll range itself when the footer takes
    // room from the rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Row height is the font height plus 6 pixels; footerHeight reuses it, so the footer is one
    // row tall.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_footer->hide();

    connect(m_model, &DataSetModel::currentRowChanged, this, &DbGrid::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateSortMark();
        m_footer->invalidate();
    });
    // Any change to rows or cell values invalidates the footer.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, m_footer, &GridFooter::invalidate);
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, &GridFooter::invalidate);
    // Resizing or moving a column only repaints the footer without invalidating it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        // Sorting runs through guard, as the row move in currentChanged does; with sorting off,
        // the mark is only redrawn from the dataset's order.
        if (m_sortOnTitleClick)
            guard([&] { toggleSort(column); });
        else
            updateSortMark();
    });
}

void DbGrid::setDataSource(DataSource *source)
{
    m_model->setDataSource(source);
}

DataSource *DbGrid::dataSource() const
{
    return m_model->dataSource();
}

ClientDataSet *DbGrid::dataSet() const
{
    return m_model->dataSet();
}

// ---- Editing

void DbGrid::setEditable(bool editable)
{
    // An open editor is committed while the model still accepts edits, so typed text reaches the
    // field before the cells turn read-only.
    if (!editable)
        commitEditor();
    m_model->setEditable(editable);
    setEditTriggers(editable ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                   | QAbstractItemView::EditKeyPressed
                             : QAbstractItemView::NoEditTriggers);
    // While editing, single cells are selected, so the current column is the cell being edited; a
    // read-only grid selects whole rows.
    setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

bool DbGrid::isEditable() const
{
    return m_model->isEditable();
}

void DbGrid::setColumnReadOnly(const QString &fieldName, bool readOnly)
{
    m_model->setColumnReadOnly(fieldName, readOnly);
}

bool DbGrid::isColumnReadOnly(const QString &fieldName) const
{
    return m_model->isColumnReadOnly(fieldName);
}

void DbGrid::setColumnButton(const QString &fieldName, CellButton button)
{
    // Keys are upper-cased, so columnButton matches field names regardless of case; None removes
    // the entry.
    if (button == CellButton::None)
        m_buttons.remove(fieldName.toUpper());
    else
        m_buttons.insert(fieldName.toUpper(), button);
    viewport()->update();
}

DbGrid::CellButton DbGrid::columnButton(int column) const
{
    const Field *field = m_model->fieldAt(column);
    return field ? m_buttons.value(field->fieldName().toUpper(), CellButton::None) : CellButton::None;
}

void DbGrid::commitEditor()
{
    // Outside EditingState nothing is committed.
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget *editor = m_delegate->openEditor()) {
        // commitData writes the editor's text into the model before the editor closes; NoHint
        // leaves the current cell where it is.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void DbGrid::discardEditor()
{
    if (QWidget *editor = m_delegate->openEditor())
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

int DbGrid::selectedColumn() const
{
    return currentIndex().isValid() ? currentIndex().column() : -1;
}

void DbGrid::selectColumn(int column)
{
    // With no dataset row, row 0 is used; a grid with no rows or a column out of range is left
    // alone.
    const int row = std::max(m_model->currentRow(), 0);
    if (column < 0 || column >= m_model->columnCount() || m_model->rowCount() == 0)
        return;
    // The row is already the dataset's own, so currentChanged must not move the dataset.
    m_following = true;
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::ClearAndSelect);
    m_following = false;
    scrollTo(currentIndex());
}

void DbGrid::setGridDelegate(DbGridDelegate *delegate)
{
    // From here on, commitEditor and discardEditor ask this delegate for the open editor.
    m_delegate = delegate;
    setItemDelegate(delegate);
}

// ---- Current row

void DbGrid::followDataSet(int row)
{
    // Set while the grid follows the dataset, so currentChanged does not send the move back.
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        // Keeps the current column, clamped to the last one: in column 5 of a 3-column grid, row r
        // becomes (r, 2); with no current index, column 0 is used.
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex index = m_model->index(row, std::min(column, std::max(m_model->columnCount() - 1, 0)));
        if (index.isValid()) {
            const QItemSelectionModel::SelectionFlags flags = selectionBehavior() == QAbstractItemView::SelectRows
                ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                : QItemSelectionModel::ClearAndSelect;
            selectionModel()->setCurrentIndex(index, flags);
            scrollTo(index);
        }
    }
    m_following = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Ignored while following the dataset, for a cleared index, or when already on the dataset's
    // row, so the dataset is not moved twice.
    if (m_following || !current.isValid() || current.row() == m_model->currentRow())
        return;
    // A move the dataset refuses (a hook aborts, the row being left cannot be posted) puts
    // the grid back on the dataset's row.
    const int row = current.row();
    // A failed move, or a move that lands on another row than asked, puts the view back on the
    // dataset's row.
    if (!guard([&] { m_model->setCurrentRow(row); }) || m_model->currentRow() != row)
        followDataSet(m_model->currentRow());
}

// ---- Sorting

void DbGrid::toggleSort(int column)
{
    ClientDataSet *ds = dataSet();
    Field *field = m_model->fieldAt(column);
    if (!ds || !field || !ds->isActive())
        return;
    const QString name = field->fieldName();
    // With no field-name order set, the click sorts ascending by that field. Otherwise it selects
    // a descending index named "i" plus the field name, added on first use (clicking City adds
    // iCity).
    if (ds->indexFieldNames().isEmpty()) {
        ds->setIndexFieldNames(name);
    } else {
        const QString index = QStringLiteral("i") + name;
        if (!ds->hasIndex(index))
            ds->addIndex(index, name, IndexOption::Descending);
        ds->setIndexName(index);
    }
    updateSortMark();
}

// The mark shows the dataset's order: ascending for IndexFieldNames of one shown field,
// descending for a descending index on one shown field, none otherwise.
void DbGrid::updateSortMark()
{
    ClientDataSet *ds = dataSet();
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (ds && ds->isActive()) {
        if (!ds->indexFieldNames().isEmpty() && !ds->indexFieldNames().contains(QLatin1Char(';'))) {
            // A field that is not shown gives columnOf -1, so no mark is set.
            column = m_model->columnOf(ds->indexFieldNames().trimmed());
        } else if (!ds->indexName().isEmpty()) {
            for (const IndexDef &def : ds->indexDefs()) {
                // The index name is matched without regard to case; an index that is not
                // descending gives no mark.
                if (def.name.compare(ds->indexName(), Qt::CaseInsensitive) == 0 && !def.fields.contains(QLatin1Char(';'))
                    && def.options.testFlag(IndexOption::Descending)) {
                    column = m_model->columnOf(def.fields.trimmed());
                    order = Qt::DescendingOrder;
                }
            }
        }
    }
    // At most one column carries a mark.
    m_header->clearSortMarks();
    if (column >= 0)
        m_header->setSortMark(column, order == Qt::AscendingOrder ? GridHeader::SortMark::Ascending
                                                                  : GridHeader::SortMark::Descending);
}

std::optional<Qt::SortOrder> DbGrid::sortMark(int column) const
{
    switch (m_header->sortMark(column)) {
    case GridHeader::SortMark::Ascending:
        return Qt::AscendingOrder;
    case GridHeader::SortMark::Descending:
        return Qt::DescendingOrder;
    case GridHeader::SortMark::None:
        break;
    }
    return std::nullopt;
}

// ---- Footer

void DbGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
    // Lays the view out again, so the bottom margin for the footer is added at once.
    updateGeometries();
}

bool DbGrid::isFooterVisible() const
{
    return !m_footer->isHidden();
}

void DbGrid::setFooterSum(const QString &fieldName, bool on)
{
    m_footer->setSum(fieldName, on);
}

void DbGrid::setFooterText(const QString &fieldName, const QString &text)
{
    m_footer->setText(fieldName, text);
}

void DbGrid::clearFooter()
{
    m_footer->clearColumns();
}

QString DbGrid::footerText(const QString &fieldName) const
{
    return m_footer->text(fieldName);
}

void DbGrid::setFooterColor(const QColor &color)
{
    m_footer->setColor(color);
}

int DbGrid::footerHeight() const
{
    // The footer is one row high and takes no room when hidden.
    return isFooterVisible() ? verticalHeader()->defaultSectionSize() : 0;
}

void DbGrid::placeFooter()
{
    const QRect rows = viewport()->geometry();
    // Placed just below the viewport, in the bottom margin that updateGeometries reserved.
    m_footer->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), footerHeight());
    m_footer->update();
}

// The footer takes a strip under the rows. The table lays its viewport out without it, so the
// strip is reserved afterwards and the vertical range recomputed for the smaller viewport:
// scrolling still reaches the last row.
void DbGrid::updateGeometries()
{
    // Setting the viewport margins lays the view out again and can re-enter here; the flag stops
    // that recursion.
    if (m_inGeometries)
        return;
    m_inGeometries = true;
    QTableView::updateGeometries();
    if (const int height = footerHeight(); height > 0) {
        const QMargins margins = viewportMargins();
        // Only the bottom margin changes; the others are kept.
        setViewportMargins(margins.left(), margins.top(), margins.right(), height);
        const int visible = viewport()->height();
        verticalScrollBar()->setPageStep(visible);
        // Example: rows 600 px long in a 200 px viewport give a range of 0 to 400 and a page step
        // of 200.
        verticalScrollBar()->setRange(0, std::max(0, verticalHeader()->length() - visible));
    }
    placeFooter();
    m_inGeometries = false;
}

void DbGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The footer sits outside the viewport, so it is moved along on every resize.
    placeFooter();
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling shifts columns under the footer's totals, so only then is it
    // repainted.
    if (dx != 0)
        m_footer->update();
}

} // namespace lm::widgets
