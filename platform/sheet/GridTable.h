#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

namespace lm::sheet {

// A grid's content as the exporters write it: the column titles and, per cell, the display
// text and, when the text shows a number, the number and the spreadsheet format that shows
// it that way.
struct GridCell
{
    QString text;
    QVariant number;        // qint64 or double when the cell shows a number; invalid otherwise
    QString numberFormat;   // "#,##0.00" for "1,234.50", "0" for "12"; empty without a number
};

struct GridTable
{
    QString title;
    QStringList headers;
    QList<QList<GridCell>> rows;
};

// Every row of the model (rows it still has to fetch are fetched first). A cell's number comes
// from its Qt::UserRole value (the field value of a dataset model), else its display value,
// and only when the display text shows that number (digits, thousands separators, the value
// rounded to the decimals shown); a cell whose text is anything else (a code's name, "17%")
// is text.
GridTable readGrid(QAbstractItemModel &model);

} // namespace lm::sheet
