/*
 * Copies a model into a GridTable for the exporters. First it fetches every row the model still
 * has to load, then takes the horizontal header texts and each cell's display text. For each cell,
 * numberOf picks a numeric value from the user role or, failing that, the display role. shownCell
 * keeps that number only when the display text spells it, rounded to the shown decimals, and
 * derives a spreadsheet format that reproduces those digits.
 */
#include "platform/sheet/GridTable.h"

#include "platform/core/FloatFormat.h"

#include <QAbstractItemModel>
#include <QRegularExpression>

namespace lm::sheet {
namespace {

// Integer types are widened to qint64 and floating types to double. Any other type, text included,
// gives an invalid variant, which means no number.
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

// The cell as the grid shows it: a number only when the text shows this number, in plain
// digits with or without thousands separators and rounded to the decimals shown ("1,234.57"
// for 1234.567). Any other text (a code's name, "17%" for 17, "审核" for 2) stays text.
GridCell shownCell(const QString &text, const QVariant &number)
{
    // The pattern is an optional minus, a leading digit, then digits and commas, with an optional
    // point and decimals. Group 2 holds the decimals. "1,234.57" matches; "17%", "+5" and ".5" do
    // not.
    static const QRegularExpression shape(QStringLiteral("^-?[0-9][0-9,]*(\\.([0-9]*))?$"));
    const QString digits = text.trimmed();
    const QRegularExpressionMatch match = shape.match(digits);
    if (!number.isValid() || !match.hasMatch())
        return {text, {}, {}};
    bool ok = false;
    const double shown = QString(digits).remove(QLatin1Char(',')).toDouble(&ok);
    const int decimals = int(match.capturedLength(2));
    // Worked example: the text "1,234.57" with 1234.567 has 2 decimals, and 1234.567 rounded to 2
    // decimals is 1234.57, equal to the shown value. The cell then keeps the unrounded 1234.567,
    // and the format makes the workbook show it as the grid did.
    if (!ok || formatFixed(number.toDouble(), decimals).toDouble() != shown)
        return {text, {}, {}};
    // "1,234.50" gives "#,##0.00", "12" gives "0", and "3." (a point with no decimals) gives "0".
    QString format = digits.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return {text, number, format};
}

} // namespace

GridTable readGrid(QAbstractItemModel &model)
{
    // Without this step only the rows already loaded would be exported.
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
            // The user role comes first because a display value is often already text, such as
            // "1,234.50", which numberOf does not count as a number.
            QVariant number = numberOf(model.data(index, Qt::UserRole));
            if (!number.isValid())
                number = numberOf(display);
            row.append(shownCell(display.toString(), number));
        }
        table.rows.append(row);
    }
    return table;
}

} // namespace lm::sheet
