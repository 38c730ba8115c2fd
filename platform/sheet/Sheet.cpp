/*
 * Stores one worksheet as a list of rows (index row-1), each holding a column-to-cell map and a
 * height, plus column widths and merged ranges. Reads never create anything: rowAt gives null past
 * the end, and a missing cell returns the shared default style. Writers go through rowRef, which
 * grows the list. rowCount and columnCount derive the sheet's extent from cells, heights and
 * merges rather than from the list's size. Inserting and deleting rows shifts both the list and
 * the merges.
 */
#include "platform/sheet/Sheet.h"

#include "platform/core/FloatFormat.h"
#include "platform/core/Gbk.h"

#include <algorithm>

namespace lm::sheet {
namespace {

// The font size column widths are counted in.
constexpr double kDefaultFontSize = 11;
// Room for the cell's padding, in characters.
constexpr double kFitPadding = 1.5;

// Static, so style() can return a reference even for a cell that does not exist.
const CellStyle &defaultStyle()
{
    static const CellStyle style;
    return style;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

// An empty format, "General" in any case, and "@" all take the general form. Every other pattern
// goes to formatFloat.
QString formatNumber(double number, const QString &format)
{
    const QString pattern = format.trimmed();
    if (pattern.isEmpty() || pattern.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0
        || pattern == QStringLiteral("@"))
        return formatGeneral(number, 11);
    return formatFloat(number, pattern);
}

const Sheet::Row *Sheet::rowAt(int row) const
{
    // Gives null for row 0, negative rows and rows past the list, and never grows the list.
    return row >= 1 && row <= m_rows.size() ? &m_rows[row - 1] : nullptr;
}

Sheet::Row &Sheet::rowRef(int row)
{
    // Grows the list up to `row` with blank rows. setText(5, …) on an empty sheet also creates
    // rows 1 to 4, which rowCount later skips while they stay empty.
    Q_ASSERT(row >= 1 && row <= kMaxRows);
    if (m_rows.size() < row)
        m_rows.resize(row);
    return m_rows[row - 1];
}

QVariant Sheet::value(int row, int column) const
{
    const Row *r = rowAt(row);
    // A missing column gives a default Cell, so the value is invalid.
    return r ? r->cells.value(column).value : QVariant();
}

const CellStyle &Sheet::style(int row, int column) const
{
    if (const Row *r = rowAt(row)) {
        auto it = r->cells.constFind(column);
        if (it != r->cells.constEnd())
            return it->style;
    }
    return defaultStyle();
}

void Sheet::setText(int row, int column, const QString &text)
{
    // operator[] creates the cell with a default style when the column is new.
    rowRef(row).cells[column].value = text;
}

void Sheet::setNumber(int row, int column, double number)
{
    rowRef(row).cells[column].value = number;
}

void Sheet::setValue(int row, int column, const QVariant &value)
{
    // Every number is stored as a double. Null or invalid values clear the cell but keep its
    // style, and anything else is stored as its string form.
    if (isNumber(value))
        setNumber(row, column, value.toDouble());
    else if (value.isNull() || !value.isValid())
        clear(row, column);
    else
        setText(row, column, value.toString());
}

void Sheet::clear(int row, int column)
{
    // Never creates a row. The cell stays in the map with its style, so it still counts for
    // rowCount and columnCount.
    if (row < 1 || row > m_rows.size())
        return;
    QMap<int, Cell> &cells = m_rows[row - 1].cells;
    auto it = cells.find(column);
    if (it != cells.end())
        it->value = QVariant();
}

CellStyle &Sheet::styleAt(int row, int column)
{
    return rowRef(row).cells[column].style;
}

QString Sheet::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    if (isNumber(v))
        return formatNumber(v.toDouble(), style(row, column).numberFormat);
    return v.toString();
}

int Sheet::rowCount() const
{
    int count = int(m_rows.size());
    // Trailing rows that rowRef created but that hold no cell and no height are not counted. A
    // merge can push the count past the list.
    while (count > 0 && m_rows[count - 1].cells.isEmpty() && m_rows[count - 1].height <= 0)
        --count;
    for (const CellRange &range : m_merges)
        count = std::max(count, range.lastRow);
    return count;
}

int Sheet::columnCount() const
{
    // Widths alone do not count: a saved workbook may give a width to every column up to
    // the last one a sheet can have.
    int count = 0;
    for (const Row &row : m_rows) {
        if (!row.cells.isEmpty())
            count = std::max(count, row.cells.lastKey());
    }
    for (const CellRange &range : m_merges)
        count = std::max(count, range.lastColumn);
    return count;
}

void Sheet::insertRow(int row)
{
    if (row < 1)
        return;
    // Past the end there is nothing to move, because missing rows are already blank. The merges
    // still shift.
    if (row <= m_rows.size())
        m_rows.insert(row - 1, Row());
    for (CellRange &range : m_merges) {
        // Inserting at row 4 turns a merge over rows 3–5 into 3–6. Inserting at row 3 moves it to
        // 4–6.
        if (range.firstRow >= row)
            ++range.firstRow;
        if (range.lastRow >= row)
            ++range.lastRow;
    }
}

void Sheet::deleteRow(int row)
{
    if (row < 1)
        return;
    if (row <= m_rows.size())
        m_rows.removeAt(row - 1);
    QList<CellRange> kept;
    // Deleting row 3 turns rows 3–5 into 3–4. Deleting row 4 from a one-column merge over rows 3–4
    // leaves the single cell 3–3, so the merge is dropped. A one-row merge on the deleted row ends
    // up with lastRow below firstRow and is dropped too.
    for (CellRange range : std::as_const(m_merges)) {
        if (range.firstRow > row)
            --range.firstRow;
        if (range.lastRow >= row)
            --range.lastRow;
        if (range.lastRow >= range.firstRow
            && (range.lastRow > range.firstRow || range.lastColumn > range.firstColumn))
            kept.append(range);
    }
    m_merges = kept;
}

double Sheet::rowHeight(int row) const
{
    const Row *r = rowAt(row);
    // Heights of zero or less count as unset.
    return r && r->height > 0 ? r->height : kDefaultRowHeight;
}

void Sheet::setRowHeight(int row, double points)
{
    rowRef(row).height = points;
}

bool Sheet::hasRowHeight(int row) const
{
    const Row *r = rowAt(row);
    return r && r->height > 0;
}

double Sheet::columnWidth(int column) const
{
    return m_widths.value(column, kDefaultColumnWidth);
}

void Sheet::setColumnWidth(int column, double characters)
{
    m_widths.insert(column, characters);
}

bool Sheet::hasColumnWidth(int column) const
{
    return m_widths.contains(column);
}

void Sheet::autoFitColumn(int column)
{
    double widest = 0;
    // Only rows that exist are measured.
    for (int row = 1; row <= int(m_rows.size()); ++row) {
        const std::optional<CellRange> merged = mergeAt(row, column);
        // Merges that span several rows in this one column are still measured.
        if (merged && merged->lastColumn > merged->firstColumn)
            continue;
        const QString text = displayText(row, column);
        if (text.isEmpty())
            continue;
        const CellStyle &cellStyle = style(row, column);
        const double size = cellStyle.fontSize > 0 ? cellStyle.fontSize : kDefaultFontSize;
        // Example: 10 display cells at font size 22 in bold give 10 × 22 / 11 × 1.1 = 22. After
        // padding the width becomes 23.5.
        widest = std::max(widest, displayCells(text) * size / kDefaultFontSize * (cellStyle.bold ? 1.1 : 1.0));
    }
    // A column with no text keeps its current width.
    if (widest > 0)
        setColumnWidth(column, widest + kFitPadding);
}

void Sheet::setColumnNumberFormat(int column, const QString &format)
{
    // Only cells that exist get the format. Cells created later start with an empty format.
    for (Row &row : m_rows) {
        auto it = row.cells.find(column);
        if (it != row.cells.end())
            it->style.numberFormat = format;
    }
}

void Sheet::merge(const CellRange &range)
{
    // A single cell is no merge: a workbook cannot hold one.
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)
        return;
    // The new range replaces every merge it touches, so merges made here never overlap. For
    // example, rows 1–2 by columns 1–2 is removed by rows 2–3 by columns 2–3, because both contain
    // cell (2,2).
    m_merges.removeIf([&](const CellRange &other) {
        return other.firstRow <= range.lastRow && other.lastRow >= range.firstRow
            && other.firstColumn <= range.lastColumn && other.lastColumn >= range.firstColumn;
    });
    m_merges.append(range);
}

std::optional<CellRange> Sheet::mergeAt(int row, int column) const
{
    for (const CellRange &range : m_merges) {
        // The first merge holding the cell is returned.
        if (range.contains(row, column))
            return range;
    }
    return std::nullopt;
}

void Sheet::styleRange(const CellRange &range, const std::function<void(CellStyle &)> &change)
{
    // Every cell in the range is created, so styling a range extends rowCount and columnCount to
    // cover it. A range whose last row or column is below its first does nothing.
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            change(styleAt(row, column));
    }
}

} // namespace lm::sheet
