#include "platform/sheet/GridTable.h"

#include <QAbstractItemModel>

namespace lm::sheet {
namespace {

QVariant numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return {};
    }
}

} // namespace

GridTable readGrid(QAbstractItemModel &model)
{
    while (model.canFetchMore({}))
        model.fetchMore({});
    GridTable table;
    const int columns = model.columnCount();
    for (int c = 0; c < columns; ++c)
        table.headers.append(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    const int rows = model.rowCount();
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QList<GridCell> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant display = model.data(index, Qt::DisplayRole);
            QVariant number = numberOf(model.data(index, Qt::UserRole));
            if (!number.isValid())
                number = numberOf(display);
            row.append({display.toString(), number});
        }
        table.rows.append(row);
    }
    return table;
}

} // namespace lm::sheet
