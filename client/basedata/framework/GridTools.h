#pragma once

#include <QString>

class QWidget;

namespace lm::widgets {
class DbGrid;
}

namespace lm::client {

// The commands every list window offers over its grid. They work on the rows already fetched:
// the grid's dataset first reads its remaining packets, and nothing else goes to the server.

// "查找": the find dialog over the grid, starting with an empty text on the first column.
void findInGrid(QWidget *parent, widgets::DbGrid &grid);
// "过滤": the filter dialog over the grid.
void filterGrid(QWidget *parent, widgets::DbGrid &grid);
// "打印": the print preview of the grid under the caption, its footer row (when shown) last.
void printGrid(QWidget *parent, widgets::DbGrid &grid, const QString &caption);
// "导出为Excel": the grid's rows to a file of a type the user picks. Both exports replace an
// existing file only when the user agrees.
void exportGrid(QWidget *parent, widgets::DbGrid &grid, const QString &caption);
// "导出为SQL文本": a script that recreates the table's rows, saved as text.
void exportTableAsSql(QWidget *parent, widgets::DbGrid &grid, const QString &table, const QString &caption);

} // namespace lm::client
