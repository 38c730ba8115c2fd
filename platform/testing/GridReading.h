#pragma once

#include <QStringList>

class QTableView;

namespace lm::testing {

// What a grid shows, read through its model as the view displays it: every row as its
// cells' display texts joined by "|", in the grid's order.
QStringList gridRows(const QTableView *grid);

// The grid's column titles, left to right.
QStringList columnTitles(const QTableView *grid);

// Makes `row` the grid's current row (its first cell) and double-clicks it.
void doubleClickRow(QTableView *grid, int row);

// Double-clicks the first row whose first cell reads `firstCell`; false when no row does.
bool doubleClickRow(QTableView *grid, const QString &firstCell);

} // namespace lm::testing
