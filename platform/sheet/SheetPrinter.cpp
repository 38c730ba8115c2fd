/*
 * Lays a Sheet out on printer pages and paints it. The constructor fixes the row offsets. layout
 * then measures columns with the printer's font, picks one scale that shrinks the sheet to the
 * page width when it is wider, and splits the rows into pages. paintPage draws a page cell by cell
 * through paintCell, which places text in rectangles from cellRect, so it needs a prior layout.
 * print runs layout once and then paints every page in order.
 */
#include "platform/sheet/SheetPrinter.h"

#include "platform/print/PreviewService.h"
#include "platform/sheet/Sheet.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace lm::sheet {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kMillimetresPerCentimetre = 10;
// A column has 5 pixels of a 96 dpi screen besides its characters.
constexpr double kColumnPaddingPixels = 5;
constexpr double kPointsPerPixel = 0.75;
constexpr double kTextPaddingPoints = 2;
constexpr double kDefaultFontSize = 11;
const char *const kDefaultFontName = "宋体";

// Only a double counts as a number, so under General alignment it goes right and every other value
// type goes left.
bool isNumber(const QVariant &value)
{
    return value.typeId() == QMetaType::Double;
}

} // namespace

SheetPrinter::SheetPrinter(const Sheet &sheet) : m_sheet(sheet)
{
    // Row spans are cumulative: heights 15 and 20 give {0, 15} and {15, 20}. Unlike the columns,
    // they do not depend on the printer.
    double top = 0;
    for (int row = 1; row <= sheet.rowCount(); ++row) {
        const double height = sheet.rowHeight(row);
        m_rows.append({top, height});
        top += height;
    }
}

QFont SheetPrinter::cellFont(const CellStyle &style, const QPaintDevice &device)
{
    // An empty font name takes the default name, and a size of zero or less takes 11. On a 600 dpi
    // printer an 11-point font is set to 11 * 72 / 600 = 1.32 points, which the painter's 600 / 72
    // scale brings back to 11 sheet points.
    QFont font(style.fontName.isEmpty() ? QString::fromUtf8(kDefaultFontName) : style.fontName);
    // The painter's scale turns sheet points into device pixels, so the font is sized for a
    // device of 72 dots per inch: one device pixel of its metrics is one sheet point.
    font.setPointSizeF((style.fontSize > 0 ? style.fontSize : kDefaultFontSize) * kPointsPerInch / device.logicalDpiY());
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

int SheetPrinter::layout(QPrinter &printer)
{
    // Column widths count characters of the default font: a character is as wide as a digit
    // of the printing font, and a column has a little padding besides.
    const double digit = QFontMetricsF(cellFont(CellStyle(), printer), &printer).horizontalAdvance(QLatin1Char('0'));
    m_columns.clear();
    double left = 0;
    for (int column = 1; column <= m_sheet.columnCount(); ++column) {
        const double characters = m_sheet.columnWidth(column);
        // A width of zero or less gives a zero-width column. Otherwise, with a digit 6 points
        // wide, 10 characters make 10 * 6 + 5 * 0.75 = 63.75 points.
        const double width = characters <= 0 ? 0 : characters * digit + kColumnPaddingPixels * kPointsPerPixel;
        m_columns.append({left, width});
        left += width;
    }

    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // The scale only shrinks. At 600 dpi it starts at 600 / 72 ≈ 8.33, but a sheet 800 points wide
    // on a page 4800 pixels wide gets 4800 / 800 = 6.
    const double pixelsPerPoint = printer.resolution() / kPointsPerInch;
    m_scale = pixelsPerPoint;
    if (left * pixelsPerPoint > page.width())
        m_scale = page.width() / left;
    m_pageWidth = page.width() / m_scale;
    const double pageHeight = page.height() / m_scale;   // in sheet points

    // The first page always starts at row 1, so a sheet with no rows still reports one page, which
    // paintPage leaves blank.
    m_pageFirstRows = {1};
    double used = 0;
    for (int row = 1; row <= int(m_rows.size()); ++row) {
        const double height = m_rows[row - 1].size;
        // An overflowing row starts a new page, but never on an empty page, so a row taller than
        // the page gets a page to itself. With pages 100 points high and rows of 40, 40 and 40,
        // pages begin at rows 1 and 3.
        if (used > 0 && used + height > pageHeight) {
            m_pageFirstRows.append(row);
            used = 0;
        }
        used += height;
    }
    return int(m_pageFirstRows.size());
}

QRectF SheetPrinter::cellRect(int firstRow, int firstColumn, int lastRow, int lastColumn) const
{
    const Span &top = m_rows[firstRow - 1];
    const Span &bottom = m_rows[lastRow - 1];
    const Span &left = m_columns[firstColumn - 1];
    const Span &right = m_columns[lastColumn - 1];
    return QRectF(left.start, top.start, right.start + right.size - left.start, bottom.start + bottom.size - top.start);
}

void SheetPrinter::paintCell(QPainter &painter, int row, int column, int lastPageRow) const
{
    const std::optional<CellRange> merged = m_sheet.mergeAt(row, column);
    const CellStyle &style = m_sheet.style(row, column);
    // The merge's far edges are clamped to the sheet's row and column counts, so a merge reaching
    // beyond them still indexes existing spans.
    QRectF rect = merged ? cellRect(merged->firstRow, merged->firstColumn, std::min(merged->lastRow, int(m_rows.size())),
                                    std::min(merged->lastColumn, int(m_columns.size())))
                         : cellRect(row, column, row, column);
    if (style.framed) {
        painter.setPen(QPen(Qt::black, 0.5));
        painter.drawRect(rect);
    }
    const QVariant value = m_sheet.value(row, column);
    const QString text = m_sheet.displayText(row, column);
    if (text.isEmpty())
        return;
    Qt::Alignment align = Qt::AlignVCenter;
    switch (style.align) {
    case CellStyle::Align::General:
        align |= isNumber(value) ? Qt::AlignRight : Qt::AlignLeft;
        break;
    case CellStyle::Align::Left:
        align |= Qt::AlignLeft;
        break;
    case CellStyle::Align::Center:
        align |= Qt::AlignHCenter;
        break;
    case CellStyle::Align::Right:
        align |= Qt::AlignRight;
        break;
    }
    // A left-aligned text of a single cell runs on over empty cells to its right.
    if (!merged && (align & Qt::AlignLeft)) {
        // Each empty, unmerged cell to the right widens the rectangle to its right edge. The run
        // stops at the first cell that has text or belongs to a merge.
        int next = column + 1;
        for (; next <= int(m_columns.size()); ++next) {
            if (!m_sheet.displayText(row, next).isEmpty() || m_sheet.mergeAt(row, next))
                break;
            rect.setRight(m_columns[next - 1].start + m_columns[next - 1].size);
        }
        if (next > int(m_columns.size()))   // the last column's text may use the rest of the page
            rect.setRight(std::max(rect.right(), m_pageWidth));
    }
    painter.setFont(cellFont(style, *painter.device()));
    painter.setPen(Qt::black);
    painter.save();
    // Rows of a merge on the next page are not painted here.
    const double pageBottom = m_rows[lastPageRow - 1].start + m_rows[lastPageRow - 1].size;
    painter.setClipRect(QRectF(rect.left(), rect.top(), rect.width(), std::min(rect.bottom(), pageBottom) - rect.top()));
    painter.drawText(rect.adjusted(kTextPaddingPoints, 0, -kTextPaddingPoints, 0), int(align), text);
    painter.restore();
}

void SheetPrinter::paintPage(QPainter &painter, int page) const
{
    if (page < 1 || page > m_pageFirstRows.size() || m_rows.isEmpty() || m_columns.isEmpty())
        return;
    // A page ends at the row before the next page's first row, or at the last row on the final
    // page.
    const int firstRow = m_pageFirstRows[page - 1];
    const int lastRow = page < m_pageFirstRows.size() ? m_pageFirstRows[page] - 1 : int(m_rows.size());
    painter.save();
    // Scaling first and then translating in sheet points puts the page's first row at the top of
    // the printable area.
    painter.scale(m_scale, m_scale);
    painter.translate(0, -m_rows[firstRow - 1].start);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 1; column <= int(m_columns.size()); ++column) {
            // A merge is painted once, from its first cell, on the page where it begins.
            if (const std::optional<CellRange> merged = m_sheet.mergeAt(row, column)) {
                if (row == merged->firstRow && column == merged->firstColumn)
                    paintCell(painter, row, column, lastRow);
                continue;
            }
            paintCell(painter, row, column, lastRow);
        }
    }
    painter.restore();
}

void SheetPrinter::print(QPrinter &printer)
{
    const int pages = layout(printer);
    QPainter painter(&printer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            printer.newPage();
        paintPage(painter, page);
    }
}

QMarginsF printMarginsMm(const Sheet &sheet)
{
    const PageMargins margins = sheet.margins.value_or(PageMargins());
    // Sheet margins are held in centimetres, as readXlsx stores them, so 1.905 cm becomes 19.05
    // mm.
    return QMarginsF(margins.left, margins.top, margins.right, margins.bottom) * kMillimetresPerCentimetre;
}

void previewSheet(const Sheet &sheet, const QString &title, QWidget *parent)
{
    // The callback holds the sheet by reference and lays out afresh for each printer it is given,
    // so the sheet must outlive every call the service makes.
    print::previewService().preview(parent, title, printMarginsMm(sheet), [&sheet](QPrinter &printer) {
        SheetPrinter(sheet).print(printer);
    });
}

} // namespace lm::sheet
