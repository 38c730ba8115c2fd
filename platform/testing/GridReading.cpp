#include "platform/testing/GridReading.h"

#include <QTableView>

namespace lm::testing {

// Reads the grid only through its model, not its painted cells, so it works whether or not the
// view has been shown.
QStringList gridRows(const QTableView *grid)
{
    QStringList rows;
    const QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(u'|');
    }
    return rows;
}

QStringList columnTitles(const QTableView *grid)
{
    QStringList titles;
    const QAbstractItemModel *model = grid->model();
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    return titles;
}

void doubleClickRow(QTableView *grid, int row)
{
    const QModelIndex index = grid->model()->index(row, 0);
    grid->setCurrentIndex(index);
    // The signal is emitted directly, so slots connected to doubleClicked run without any mouse
    // event being synthesized.
    emit grid->doubleClicked(index);
}

bool doubleClickRow(QTableView *grid, const QString &firstCell)
{
    const QAbstractItemModel *model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Returns at the first match, so when several rows share a first cell the topmost one is
        // double-clicked.
        if (model->index(row, 0).data().toString() == firstCell) {
            doubleClickRow(grid, row);
            return true;
        }
    }
    return false;
}

} // namespace lm::testing
