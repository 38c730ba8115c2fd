#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace lm::sheet {

// How a cell looks. Empty names and zero sizes mean the workbook's defaults.
struct CellStyle
{
    enum class Align { General, Left, Center, Right };

    QString fontName;
    double fontSize = 0;      // points
    bool bold = false;
    bool italic = false;
    Align align = Align::General;
    bool framed = false;      // thin continuous lines on all four borders
    QString numberFormat;     // Excel number format ("0.00", "#,##0", "@"); empty: general

    bool operator==(const CellStyle &other) const = default;
};

// A cell: its value (a QString for text, a double for a number, null when empty) and style.
struct Cell
{
    QVariant value;
    CellStyle style;
};

// A block of cells, rows and columns numbered from 1, both ends included.
struct CellRange
{
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    bool contains(int row, int column) const
    {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    bool operator==(const CellRange &other) const = default;
};

// Page margins for printing, in centimetres.
struct PageMargins
{
    double top = 1.5;
    double bottom = 1.5;
    double left = 1;
    double right = 1;
    double header = 0.5;
    double footer = 0.5;
};

// One worksheet: cells by row and column (numbered from 1), merged ranges, column widths (in
// characters of the default font, as spreadsheets measure them) and row heights (points).
// Rows can be inserted and deleted; cells, merges and heights below move with them.
class Sheet
{
public:
    // Default sizes of a sheet whose workbook does not say otherwise.
    static constexpr double kDefaultColumnWidth = 8.43;
    static constexpr double kDefaultRowHeight = 15;
    // The most rows and columns a sheet can have (column XFD).
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    // ---- Cells
    QVariant value(int row, int column) const;
    const CellStyle &style(int row, int column) const;
    void setText(int row, int column, const QString &text);   // text, also when it looks like a number
    void setNumber(int row, int column, double number);
    void setValue(int row, int column, const QVariant &value); // QString, a number or null
    void clear(int row, int column);                           // value removed, style kept
    CellStyle &styleAt(int row, int column);                   // creates the cell when needed
    // The cell's text as a spreadsheet shows it: numbers in the cell's number format.
    QString displayText(int row, int column) const;

    // The last row holding a cell, a merge or a row height, and the last column holding a
    // cell or a merge (0: none). A column's width alone does not make it part of the sheet.
    int rowCount() const;
    int columnCount() const;

    // ---- Rows
    // Inserts a blank row at `row`: that row and all below it move down one. A merge that
    // spans across the new row grows by one row.
    void insertRow(int row);
    // Deletes row `row`: all below move up one. A merge loses that row; one left with a
    // single cell is dissolved.
    void deleteRow(int row);
    double rowHeight(int row) const;   // points
    void setRowHeight(int row, double points);
    bool hasRowHeight(int row) const;

    // ---- Columns
    double columnWidth(int column) const;   // characters
    void setColumnWidth(int column, double characters);
    bool hasColumnWidth(int column) const;
    // As wide as the widest display text of its cells (cells of merges over several columns
    // are left out), counting Chinese characters as two and scaling by the font size.
    void autoFitColumn(int column);
    // Sets the number format of every cell of the column.
    void setColumnNumberFormat(int column, const QString &format);

    // ---- Ranges
    void merge(const CellRange &range);
    const QList<CellRange> &merges() const { return m_merges; }
    // The merge a cell belongs to, if any.
    std::optional<CellRange> mergeAt(int row, int column) const;
    // Applies a change to the style of every cell of the range.
    void styleRange(const CellRange &range, const std::function<void(CellStyle &)> &change);

    // ---- Printing
    std::optional<PageMargins> margins;   // none: the printer's defaults

private:
    struct Row
    {
        QMap<int, Cell> cells;
        double height = 0;   // 0: default
    };

    const Row *rowAt(int row) const;
    Row &rowRef(int row);

    QList<Row> m_rows;                 // m_rows[0] is row 1
    QMap<int, double> m_widths;        // column -> characters
    QList<CellRange> m_merges;
};

// A number as a spreadsheet shows it in this number format ("General" and "" show the
// shortest form, "@" shows it as is).
QString formatNumber(double number, const QString &format);

} // namespace lm::sheet
