#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

namespace lm::sheet {

// A grid's content as the exporters write it: the column titles and, per cell, the display
// text and, for numbers, the number.
struct GridCell
{
    QString text;
    QVariant number;   // qint64 or double when the cell holds a number; invalid otherwise
};

struct GridTable
{
    QString title;
    QStringList headers;
    QList<QList<GridCell>> rows;
};

// Every row of the model (rows it still has to fetch are fetched first). A cell's number comes
// from its Qt::UserRole value (the field value of a dataset model), else its display value.
GridTable readGrid(QAbstractItemModel &model);

} // namespace lm::sheet
