#include "platform/widgets/DbGrid.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridHeader.h"
#include "platform/widgets/Guard.h"

#include <QHeaderView>
#include <QScrollBar>

namespace lm::widgets {

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_header(new GridHeader(this)),
      m_footer(new GridFooter(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    // Scrolling by pixels lets the grid size its scroll range itself when the footer takes
    // room from the rows.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_footer->hide();

    connect(m_model, &DataSetModel::currentRowChanged, this, &DbGrid::followDataSet);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateSortMark();
        m_footer->invalidate();
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, m_footer, &GridFooter::invalidate);
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, &GridFooter::invalidate);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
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

// ---- Current row

void DbGrid::followDataSet(int row)
{
    m_following = true;
    if (row < 0) {
        selectionModel()->clear();
    } else {
        const int column = std::max(currentIndex().column(), 0);
        const QModelIndex index = m_model->index(row, std::min(column, std::max(m_model->columnCount() - 1, 0)));
        if (index.isValid()) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(index);
        }
    }
    m_following = false;
}

void DbGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_following || !current.isValid() || current.row() == m_model->currentRow())
        return;
    // A move the dataset refuses (a hook aborts, the row being left cannot be posted) puts
    // the grid back on the dataset's row.
    const int row = current.row();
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
            column = m_model->columnOf(ds->indexFieldNames().trimmed());
        } else if (!ds->indexName().isEmpty()) {
            for (const IndexDef &def : ds->indexDefs()) {
                if (def.name.compare(ds->indexName(), Qt::CaseInsensitive) == 0 && !def.fields.contains(QLatin1Char(';'))
                    && def.options.testFlag(IndexOption::Descending)) {
                    column = m_model->columnOf(def.fields.trimmed());
                    order = Qt::DescendingOrder;
                }
            }
        }
    }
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
    return isFooterVisible() ? verticalHeader()->defaultSectionSize() : 0;
}

void DbGrid::placeFooter()
{
    const QRect rows = viewport()->geometry();
    m_footer->setGeometry(rows.left(), rows.bottom() + 1, rows.width(), footerHeight());
    m_footer->update();
}

// The footer takes a strip under the rows. The table lays its viewport out without it, so the
// strip is reserved afterwards and the vertical range recomputed for the smaller viewport:
// scrolling still reaches the last row.
void DbGrid::updateGeometries()
{
    if (m_inGeometries)
        return;
    m_inGeometries = true;
    QTableView::updateGeometries();
    if (const int height = footerHeight(); height > 0) {
        const QMargins margins = viewportMargins();
        setViewportMargins(margins.left(), margins.top(), margins.right(), height);
        const int visible = viewport()->height();
        verticalScrollBar()->setPageStep(visible);
        verticalScrollBar()->setRange(0, std::max(0, verticalHeader()->length() - visible));
    }
    placeFooter();
    m_inGeometries = false;
}

void DbGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFooter();
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_footer->update();
}

} // namespace lm::widgets
