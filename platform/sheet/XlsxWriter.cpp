#include "platform/sheet/XlsxWriter.h"

#include "platform/core/Gbk.h"
#include "platform/sheet/GridTable.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

#include <xlsxwriter.h>

#include <algorithm>

namespace lm::sheet {
namespace {

// Excel's widest column is 255 characters; wider text is cut off on screen only.
constexpr double kMaxColumnWidth = 100;

// The number format a display text shows: "1,234.50" -> "#,##0.00", "12" -> "0".
QString numberFormatOf(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^-?[0-9,]*(\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    QString format = text.contains(QLatin1Char(',')) ? QStringLiteral("#,##0") : QStringLiteral("0");
    const int decimals = int(match.capturedLength(2));
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return format;
}

class Workbook
{
public:
    explicit Workbook(const QString &path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;   // rows go out in order, so memory stays flat
        m_tmpDir = QDir::tempPath().toLocal8Bit();
        options.tmpdir = m_tmpDir.data();
        m_book = workbook_new_opt(QDir::toNativeSeparators(path).toLocal8Bit().constData(), &options);
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);
    }
    lxw_workbook *book() const { return m_book; }
    lxw_error close()
    {
        const lxw_error error = workbook_close(m_book);
        m_book = nullptr;
        return error;
    }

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

private:
    lxw_workbook *m_book = nullptr;
    QByteArray m_tmpDir;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace

bool writeXlsx(const GridTable &table, const QString &path)
{
    Workbook workbook(path);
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
        for (const QList<GridCell> &row : table.rows)
            cells = std::max(cells, displayCells(row.value(c).text));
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
            if (cell.number.isValid()) {
                const QString pattern = numberFormatOf(cell.text);
                error = worksheet_write_number(sheet, row, lxw_col_t(c), cell.number.toDouble(),
                                               pattern.isEmpty() ? nullptr : workbook.numberFormat(pattern));
            } else if (!cell.text.isEmpty()) {
                error = worksheet_write_string(sheet, row, lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
            }
            if (!ok(error))
                return false;
        }
    }
    return workbook.close() == LXW_NO_ERROR;
}

} // namespace lm::sheet
