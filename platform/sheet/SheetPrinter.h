#pragma once

#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

class QFont;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace lm::sheet {

class Sheet;
struct CellStyle;

// Prints a sheet as a spreadsheet does: rows and columns at their heights and widths (the
// whole sheet scaled down to the page width when it is wider), rows continuing on the next
// page, merged cells as one cell, framed cells with thin lines, the cells' fonts, alignment
// (numbers right, texts left unless aligned otherwise) and number formats; a left-aligned text
// runs on into empty cells to its right (after the last column, to the page's edge). A column
// of w characters is w digits of the printing font wide, plus a little padding.
class SheetPrinter
{
public:
    explicit SheetPrinter(const Sheet &sheet);

    // Lays the sheet out for this printer's page; returns the page count.
    int layout(QPrinter &printer);
    // Paints page `page` (1-based) of the last layout.
    void paintPage(QPainter &painter, int page) const;
    // Lays out and prints every page.
    void print(QPrinter &printer);

private:
    struct Span
    {
        double start;   // points from the top (rows) or left (columns) of the sheet
        double size;
    };

    // The font of a cell's style, sized for a painter scaled to sheet points.
    static QFont cellFont(const CellStyle &style, const QPaintDevice &device);
    QRectF cellRect(int firstRow, int firstColumn, int lastRow, int lastColumn) const;
    void paintCell(QPainter &painter, int row, int column, int lastPageRow) const;

    const Sheet &m_sheet;
    QList<Span> m_columns;      // index 0 is column 1
    QList<Span> m_rows;         // index 0 is row 1
    QList<int> m_pageFirstRows; // first row of each page
    double m_scale = 1;         // sheet points to device pixels
    double m_pageWidth = 0;     // in sheet points
};

// The margins a sheet prints with, in millimetres: its own, else the spreadsheet defaults.
QMarginsF printMarginsMm(const Sheet &sheet);

// Shows the print preview of the sheet (through the installed preview service) with its
// margins, from which the user prints or saves a PDF.
void previewSheet(const Sheet &sheet, const QString &title, QWidget *parent);

} // namespace lm::sheet
