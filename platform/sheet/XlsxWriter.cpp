/*
 * Writes workbooks through libxlsxwriter in two ways. A GridTable goes out in constant-memory
 * mode: column widths first, then a bold title row, then each data row in order. A Sheet goes out
 * in normal mode, so its merges can be written before the cells that then overwrite them. The
 * private Workbook wrapper owns the lxw_workbook, closes it in its destructor unless close()
 * already did, and caches formats so that each distinct number pattern or cell style becomes a
 * single lxw_format. Both writers stop at the first libxlsxwriter error and return false, and they
 * report success only when workbook_close succeeds too.
 */
#include "platform/sheet/XlsxWriter.h"

#include "platform/core/Gbk.h"
#include "platform/sheet/GridTable.h"
#include "platform/sheet/Sheet.h"

#include <QDir>
#include <QHash>

#include <xlsxwriter.h>

#include <algorithm>

namespace lm::sheet {
namespace {

// Excel's widest column is 255 characters; wider text is cut off on screen only.
constexpr double kMaxColumnWidth = 100;

class Workbook
{
public:
    // Constant memory: rows go out in order, so memory stays flat (no merges, no going back).
    Workbook(const QString &path, bool constantMemory)
    {
        // Zero-initialised, so every option not set here keeps the library's default.
        lxw_workbook_options options{};
        options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
        // Kept in a member rather than a temporary, so the char pointer handed to the options
        // stays valid for as long as the Workbook lives.
        m_tmpDir = QDir::tempPath().toLocal8Bit();
        options.tmpdir = m_tmpDir.data();
        // The path goes through native separators and the local 8-bit encoding. A failure leaves
        // m_book null, and callers check that through book() before doing anything else.
        m_book = workbook_new_opt(QDir::toNativeSeparators(path).toLocal8Bit().constData(), &options);
    }
    // Only closes when close() was not called. This is the path every early `return false` takes,
    // and its error is ignored there.
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *book() const { return m_book; }
    // Nulling m_book stops the destructor from closing a second time. The writers treat any result
    // other than LXW_NO_ERROR as a failed file.
    lxw_error close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error;
    }

    // One format per pattern string, so every cell showing "#,##0.00" shares one lxw_format
    // instead of adding a new one each time.
    lxw_format *numberFormat(const QString &pattern)
    {
        auto it = m_formats.find(pattern);
        if (it == m_formats.end()) {
            lxw_format *format = workbook_add_format(m_book);
            format_set_num_format(format, pattern.toUtf8().constData());
            it = m_formats.insert(pattern, format);
        }
        return *it;
    }

    // The format of a sheet cell's style; nullptr for the default style.
    lxw_format *styleFormat(const CellStyle &style)
    {
        // The default style gets no format at all, so plain cells add nothing to the workbook's
        // style table.
        if (style == CellStyle())
            return nullptr;
        // CellStyle is only compared with ==, so the cache is a linear search over the distinct
        // styles seen so far.
        for (const auto &[known, format] : m_styles) {
            if (known == style)
                return format;
        }
        lxw_format *format = workbook_add_format(m_book);
        if (!style.fontName.isEmpty())
            format_set_font_name(format, style.fontName.toUtf8().constData());
        if (style.fontSize > 0)
            format_set_font_size(format, style.fontSize);
        if (style.bold)
            format_set_bold(format);
        if (style.italic)
            format_set_italic(format);
        // General sets no alignment, which leaves Excel's own rule (text left, numbers right) in
        // force.
        switch (style.align) {
        case CellStyle::Align::General:
            break;
        case CellStyle::Align::Left:
            format_set_align(format, LXW_ALIGN_LEFT);
            break;
        case CellStyle::Align::Center:
            format_set_align(format, LXW_ALIGN_CENTER);
            break;
        case CellStyle::Align::Right:
            format_set_align(format, LXW_ALIGN_RIGHT);
            break;
        }
        if (style.framed)
            format_set_border(format, LXW_BORDER_THIN);
        if (!style.numberFormat.isEmpty())
            format_set_num_format(format, style.numberFormat.toUtf8().constData());
        // The style is remembered with its format, so later cells with an equal style reuse it.
        m_styles.append({style, format});
        return format;
    }

private:
    lxw_workbook *m_book = nullptr;
    QList<std::pair<CellStyle, lxw_format *>> m_styles;
    QByteArray m_tmpDir;
    QHash<QString, lxw_format *> m_formats;
};

constexpr double kCentimetresPerInch = 2.54;

} // namespace

// Titles go in row 0 and table row r goes in sheet row r + 1. A cell with a valid number is
// written as a number; otherwise a non-empty text is written as a string, and an empty cell writes
// nothing.
bool writeXlsx(const GridTable &table, const QString &path)
{
    Workbook workbook(path, true);
    if (!workbook.book())
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook.book(), nullptr);
    lxw_format *bold = workbook_add_format(workbook.book());
    if (!sheet || !bold)
        return false;
    format_set_bold(bold);

    // Widths first: in constant-memory mode the columns are described before the rows.
    for (int c = 0; c < table.headers.size(); ++c) {
        int cells = displayCells(table.headers[c]);
        // row.value(c) gives an empty GridCell for rows shorter than the titles, so those rows add
        // nothing to the width.
        for (const QList<GridCell> &row : table.rows)
            cells = std::max(cells, displayCells(row.value(c).text));
        // Two characters of padding, capped. If the widest text takes 10 display cells, the width
        // is 12; if it takes 120, the width is 100.
        const double width = std::min(kMaxColumnWidth, double(cells) + 2);
        if (worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr) != LXW_NO_ERROR)
            return false;
    }

    auto ok = [](lxw_error error) { return error == LXW_NO_ERROR; };
    for (int c = 0; c < table.headers.size(); ++c) {
        if (!ok(worksheet_write_string(sheet, 0, lxw_col_t(c), table.headers[c].toUtf8().constData(), bold)))
            return false;
    }
    for (int r = 0; r < table.rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        const QList<GridCell> &cells = table.rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            const GridCell &cell = cells[c];
            lxw_error error = LXW_NO_ERROR;
            // A number wins over the text. In that case the text only counted toward the column
            // width.
            if (cell.number.isValid()) {
                error = worksheet_write_number(sheet, row, lxw_col_t(c), cell.number.toDouble(),
                                               cell.numberFormat.isEmpty() ? nullptr
                                                                           : workbook.numberFormat(cell.numberFormat));
            } else if (!cell.text.isEmpty()) {
                error = worksheet_write_string(sheet, row, lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
            }
            if (!ok(error))
                return false;
        }
    }
    return workbook.close() == LXW_NO_ERROR;
}

// Sheet rows and columns start at 1 and libxlsxwriter's start at 0, so every index is lowered by
// one.
bool writeXlsx(const Sheet &sheet, const QString &path)
{
    Workbook workbook(path, false);
    if (!workbook.book())
        return false;
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook.book(), nullptr);
    if (!worksheet)
        return false;
    auto ok = [](lxw_error error) { return error == LXW_NO_ERROR; };
    const int rows = sheet.rowCount();
    const int columns = sheet.columnCount();
    for (int column = 1; column <= columns; ++column) {
        // Only columns and rows with an explicit size are set; the rest keep Excel's defaults.
        if (sheet.hasColumnWidth(column)
            && !ok(worksheet_set_column(worksheet, lxw_col_t(column - 1), lxw_col_t(column - 1),
                                        sheet.columnWidth(column), nullptr)))
            return false;
    }
    for (int row = 1; row <= rows; ++row) {
        if (sheet.hasRowHeight(row) && !ok(worksheet_set_row(worksheet, lxw_row_t(row - 1), sheet.rowHeight(row), nullptr)))
            return false;
    }
    // Merges first: merging writes blanks over the range, which the cells then overwrite.
    for (const CellRange &range : sheet.merges()) {
        // The whole merged range takes the style of its top-left cell and starts with an empty
        // string.
        if (!ok(worksheet_merge_range(worksheet, lxw_row_t(range.firstRow - 1), lxw_col_t(range.firstColumn - 1),
                                      lxw_row_t(range.lastRow - 1), lxw_col_t(range.lastColumn - 1), "",
                                      workbook.styleFormat(sheet.style(range.firstRow, range.firstColumn)))))
            return false;
    }
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const QVariant value = sheet.value(row, column);
            lxw_format *format = workbook.styleFormat(sheet.style(row, column));
            const lxw_row_t r = lxw_row_t(row - 1);
            const lxw_col_t c = lxw_col_t(column - 1);
            lxw_error error = LXW_NO_ERROR;
            // Doubles go out as numbers and any other value as its string form. An empty cell with
            // a style still gets a blank, so its frame or font survives; an empty default cell
            // writes nothing.
            if (value.typeId() == QMetaType::Double)
                error = worksheet_write_number(worksheet, r, c, value.toDouble(), format);
            else if (!value.toString().isEmpty())
                error = worksheet_write_string(worksheet, r, c, value.toString().toUtf8().constData(), format);
            else if (format)
                error = worksheet_write_blank(worksheet, r, c, format);
            if (!ok(error))
                return false;
        }
    }
    // The sheet keeps margins in centimetres and libxlsxwriter takes inches. For example, 2.54 cm
    // becomes 1 inch and 2 cm becomes about 0.787.
    if (sheet.margins) {
        const PageMargins &m = *sheet.margins;
        worksheet_set_margins(worksheet, m.left / kCentimetresPerInch, m.right / kCentimetresPerInch,
                              m.top / kCentimetresPerInch, m.bottom / kCentimetresPerInch);
        lxw_header_footer_options header{};
        header.margin = m.header / kCentimetresPerInch;
        lxw_header_footer_options footer{};
        footer.margin = m.footer / kCentimetresPerInch;
        // A header or footer margin is only set when it is positive, so a zero keeps the library's
        // default. The header and footer texts stay empty.
        if (header.margin > 0 && !ok(worksheet_set_header_opt(worksheet, "", &header)))
            return false;
        if (footer.margin > 0 && !ok(worksheet_set_footer_opt(worksheet, "", &footer)))
            return false;
    }
    return workbook.close() == LXW_NO_ERROR;
}

} // namespace lm::sheet
