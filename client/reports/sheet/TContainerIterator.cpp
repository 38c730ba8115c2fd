/*
 * Turns a document window into one spreadsheet: the header panels' controls become rows of label
 * and value cells, and the grid's visible columns become one or more rows of column titles,
 * followed by one row per record and an optional footer row. The header panels are scanned when
 * the object is built, so the sheet shows the controls' text as it was then. Callers then set the
 * public fields and call OpenWorkbook, WriteHeader and WriteGrid in that order, and finish with
 * ShowPrintPreview or SaveToFile. All of these steps work on m_sheet and m_columns, and each
 * writer moves CurrentRow down past the rows it adds.
 */
#include "client/reports/sheet/TContainerIterator.h"

#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Field.h"
#include "platform/sheet/GridExport.h"
#include "platform/sheet/SafeSave.h"
#include "platform/sheet/SheetPrinter.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/WaitCursor.h"

#include <QAbstractSpinBox>
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace lm::client {
namespace {

using sheet::CellRange;
using sheet::CellStyle;

// A header control's place: its row and its position within the row.
struct Placed
{
    // The row key is a layout row, a box index or a pixel y, depending on placeOf, so controls
    // share a row only when these values are exactly equal.
    int top;
    int left;
    TCell cell;
};

// The displayed text of a control the sheet shows; nothing for other controls.
std::optional<TCell> cellOf(const QWidget *control)
{
    // DbText is tested before QLabel because a DbText also passes the QLabel cast; it is kept as a
    // value cell and never gets a colon.
    if (qobject_cast<const widgets::DbText *>(control))
        return TCell{static_cast<const QLabel *>(control)->text(), false};
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return TCell{label->text(), true};
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return TCell{edit->text(), false};
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return TCell{combo->currentText(), false};
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        return TCell{spin->text(), false};
    return std::nullopt;
}

// The control's row and column in the panel's layout, else its position on the panel.
std::pair<int, int> placeOf(const QWidget *panel, QWidget *control)
{
    QLayout *layout = panel->layout();
    // indexOf returns -1 for a control that is not in the layout, and such a control falls back to
    // its position on the panel.
    const int index = layout ? layout->indexOf(control) : -1;
    if (index >= 0) {
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return {row, column};
        }
        if (auto *box = qobject_cast<QBoxLayout *>(layout)) {
            const bool vertical = box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop;
            // In a vertical box each control is its own row, and in a horizontal box all controls
            // share row 0. Any other layout type uses the geometry below.
            return vertical ? std::pair{index, 0} : std::pair{0, index};
        }
    }
    // Pixel coordinates are used here, so a label at y=10 and an edit at y=12 end up in separate
    // rows.
    return {control->y(), control->x()};
}

// Only the panel's direct children are looked at. Windows, controls named in skippedNames,
// controls hidden on the panel and controls that cellOf does not recognise are all skipped.
THeadRowArray scanPanel(QWidget *panel, const QStringList &skippedNames)
{
    QList<QList<Placed>> rows;   // in order of their first control
    for (QObject *child : panel->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow() || skippedNames.contains(control->objectName())
            || !control->isVisibleTo(panel))
            continue;
        const std::optional<TCell> cell = cellOf(control);
        if (!cell)
            continue;
        const auto [top, left] = placeOf(panel, control);
        // A row is matched by the top value of its first control.
        auto row = std::find_if(rows.begin(), rows.end(), [top = top](const QList<Placed> &r) { return r.first().top == top; });
        if (row == rows.end())
            rows.append({Placed{top, left, *cell}});
        else
            row->append(Placed{top, left, *cell});
    }
    for (QList<Placed> &row : rows)
        std::stable_sort(row.begin(), row.end(), [](const Placed &a, const Placed &b) { return a.left < b.left; });
    // Stable sorts keep the child order for ties: first within a row by left position, then
    // between rows by top position.
    std::stable_sort(rows.begin(), rows.end(), [](const QList<Placed> &a, const QList<Placed> &b) { return a.first().top < b.first().top; });
    THeadRowArray result;
    for (const QList<Placed> &row : rows) {
        TRow cells;
        for (const Placed &placed : row)
            cells.append(placed.cell);
        result.append(cells);
    }
    return result;
}

// For these field names, cellValue rounds the stored value instead of reading the displayed text.
// The names are matched without regard to case.
bool isRoundedAmount(const QString &fieldName)
{
    for (const char *name : {"DJ", "cJE", "sJE"}) {
        if (fieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Only DJ and cJE get the "0.00" column format; sJE is rounded but not given that format.
bool isTwoDecimalColumn(const QString &fieldName)
{
    return fieldName.compare(QStringLiteral("DJ"), Qt::CaseInsensitive) == 0
        || fieldName.compare(QStringLiteral("cJE"), Qt::CaseInsensitive) == 0;
}

// A number as its display text shows it ("1,234.50" -> 1234.5).
std::optional<double> shownNumber(QString text)
{
    // Group commas are removed before parsing. Text that does not parse, such as an empty string
    // or "12%", returns nothing.
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

} // namespace

// Rows from all panels are joined in panel order, and null panels are skipped.
THeadRowArray scanHeaderPanels(const QList<QWidget *> &panels, const QStringList &skippedNames)
{
    THeadRowArray rows;
    for (QWidget *panel : panels) {
        if (panel)
            rows += scanPanel(panel, skippedNames);
    }
    qsizetype width = 0;
    for (const TRow &row : rows)
        width = std::max(width, row.size());
    // Each row is padded to the widest row with filler cells. For example, rows of 4 and 2 cells
    // give the second row 2 fillers. WriteHeader writes nothing for a filler but still counts its
    // column.
    for (TRow &row : rows) {
        while (row.size() < width)
            row.append(TCell{QString(), false, true});
    }
    return rows;
}

TContainerIterator::TContainerIterator(const QList<QWidget *> &headerPanels, const QStringList &skippedNames)
    : HeadRows(scanHeaderPanels(headerPanels, skippedNames))
{
}

// Without a template the sheet starts empty and TemplateHeadRows is forced to 1, which also turns
// on column autofit in WriteRows.
void TContainerIterator::OpenWorkbook()
{
    if (!TemplateFile.isEmpty()) {
        m_sheet = sheet::readXlsx(TemplateFile);
    } else {
        m_sheet = sheet::Sheet();
        TemplateHeadRows = 1;
    }
    // A negative count of template head rows is clamped to 0.
    TemplateHeadRows = std::max(TemplateHeadRows, 0);
    m_columns.clear();
    if (!Grid)
        return;
    const QHeaderView *header = Grid->horizontalHeader();
    widgets::DataSetModel *model = Grid->dataSetModel();
    // Columns are taken in visual order and hidden sections are left out. Each column keeps its
    // logical index so the model can be read later. With no grid, m_columns stays empty.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const Field *field = model->fieldAt(logical);
        m_columns.append({logical, model->headerData(logical, Qt::Horizontal).toString(),
                          field ? field->fieldName() : QString(), field && field->isNumeric()});
    }
}

// Places the header below the template's head rows. With R=1: the title goes in row 3, row 4 stays
// blank, and the header rows start at row 5. Row 2 is deleted later by WriteRows.
void TContainerIterator::WriteHeader()
{
    const int R = TemplateHeadRows;
    // Set to at least 1 so that the title merge is a valid range even when there are no grid
    // columns.
    const int n = std::max(int(m_columns.size()), 1);
    CurrentRow = R + 2;
    m_sheet.insertRow(CurrentRow);
    m_sheet.setText(CurrentRow, 1, Title);
    CurrentRow += 1;
    m_sheet.insertRow(CurrentRow);
    for (const TRow &row : std::as_const(HeadRows)) {
        CurrentRow += 1;
        m_sheet.insertRow(CurrentRow);
        for (int j = 0; j < row.size(); ++j) {
            const TCell &cell = row[j];
            if (cell.filler)
                continue;
            QString text = cell.Text;
            // A label that already ends in a colon keeps its own.
            if (cell.IsLabel && !text.endsWith(QLatin1Char(':')) && !text.endsWith(QChar(0xFF1A)))
                text += QLatin1Char(':');
            if (!text.isEmpty())
                m_sheet.setText(CurrentRow, HeaderFirstColumn + j, text);
        }
    }
    // The title cell and the blank row under it are merged into one centred block spanning all
    // grid columns.
    const CellRange title{R + 2, 1, R + 3, n};
    m_sheet.styleRange(title, [](CellStyle &style) {
        style.fontName = QStringLiteral("黑体");
        style.bold = true;
        style.fontSize = 20;
        style.align = CellStyle::Align::Center;
    });
    m_sheet.merge(title);
}

void TContainerIterator::WriteGrid()
{
    const ClientDataSet *dataSet = Grid ? Grid->dataSet() : nullptr;
    // With no grid or an inactive dataset, no titles or rows are written. Row R+1 is then also not
    // deleted.
    if (!dataSet || !dataSet->isActive())
        return;
    WriteColumnTitles();
    WriteRows();
}

// The number of title levels comes from the first title that contains '|'. For example,
// "Sales|Qty" gives 2 levels: "Sales" in TitleFirstRow and "Qty" in the row below.
void TContainerIterator::WriteColumnTitles()
{
    CurrentRow += 1;
    TitleFirstRow = CurrentRow;
    TitleLevels = 1;
    for (const Column &column : std::as_const(m_columns)) {
        if (column.title.contains(QLatin1Char('|'))) {
            TitleLevels = int(column.title.count(QLatin1Char('|'))) + 1;
            break;
        }
    }
    for (int level = 0; level < TitleLevels; ++level)
        m_sheet.insertRow(CurrentRow);
    // previous holds the last upper part written, across columns, and is never reset by a column
    // without '|'.
    QString previous;
    for (int c = 1; c <= m_columns.size(); ++c) {
        QString title = m_columns[c - 1].title;
        int row = CurrentRow;
        while (title.contains(QLatin1Char('|'))) {
            const qsizetype bar = title.indexOf(QLatin1Char('|'));
            const QString part = title.left(bar);
            // With "Sales|Qty" followed by "Sales|Value", column 2's "Sales" equals previous, so
            // no text is written and the cell is merged with column 1.
            if (part != previous || c == 1) {
                m_sheet.styleAt(row, c).bold = false;
                m_sheet.setText(row, c, part);
            } else {
                // The same upper part as the column to the left: one cell over both.
                CellRange range{row, c - 1, row, c};
                // If the left cell is already part of a merge, the new range starts at that
                // merge's first column. A third "Sales|Tax" column therefore produces one merge
                // over columns 1 to 3.
                if (const std::optional<CellRange> merged = m_sheet.mergeAt(row, c - 1))
                    range.firstColumn = merged->firstColumn;
                m_sheet.styleRange(range, [](CellStyle &style) { style.align = CellStyle::Align::Center; });
                m_sheet.merge(range);
            }
            title = title.mid(bar + 1);
            ++row;
            previous = part;
        }
        m_sheet.styleAt(row, c).bold = false;
        m_sheet.setText(row, c, title);
    }
    // CurrentRow ends on the last title row, so the data rows start right below it.
    CurrentRow += TitleLevels - 1;
}

// A zero or empty result gives a blank cell. For fields listed in isRoundedAmount, the stored
// value is rounded to two places through formatFixed (3.14159 becomes 3.14). Other numeric columns
// parse the displayed text, and text that is non-blank but not a number is written as text.
QVariant TContainerIterator::cellValue(const Column &column, const QString &text, const QVariant &value) const
{
    if (column.numeric) {
        double number = 0;
        if (isRoundedAmount(column.fieldName))
            number = formatFixed(value.toDouble(), 2).toDouble();
        else if (const std::optional<double> shown = shownNumber(text))
            number = *shown;
        else if (!text.trimmed().isEmpty())
            return text;
        return number == 0 ? QVariant() : QVariant(number);
    }
    // In text columns, a displayed "0" is also left blank.
    return text == QStringLiteral("0") ? QVariant() : QVariant(text);
}

void TContainerIterator::WriteRows()
{
    widgets::WaitCursor wait;
    widgets::DataSetModel *model = Grid->dataSetModel();
    // All pending rows are fetched first, so rowCount covers the whole dataset and not only what
    // the grid has loaded.
    while (model->canFetchMore({}))
        model->fetchMore({});
    const int n = int(m_columns.size());
    for (int line = 0; line < model->rowCount(); ++line) {
        CurrentRow += 1;
        m_sheet.insertRow(CurrentRow);
        for (int c = 1; c <= n; ++c) {
            const Column &column = m_columns[c - 1];
            const QModelIndex index = model->index(line, column.logical);
            m_sheet.setValue(CurrentRow, c,
                             cellValue(column, model->data(index, Qt::DisplayRole).toString(), model->data(index, Qt::UserRole)));
        }
    }
    if (Grid->isFooterVisible()) {
        CurrentRow += 1;
        m_sheet.insertRow(CurrentRow);
        for (int c = 1; c <= n; ++c) {
            const Column &column = m_columns[c - 1];
            // Footer values are taken from the displayed footer text only, so rounded-amount
            // fields are not rounded here.
            const QString text = Grid->footerText(column.fieldName);
            QVariant value;
            if (column.numeric) {
                if (const std::optional<double> shown = shownNumber(text))
                    value = *shown == 0 ? QVariant() : QVariant(*shown);
                else if (!text.isEmpty())
                    value = text;
            } else if (text != QStringLiteral("0")) {
                value = text;
            }
            m_sheet.setValue(CurrentRow, c, value);
        }
    }
    // With no columns, framing, autofit, number formats and the row deletion are all skipped.
    if (n == 0)
        return;
    m_sheet.styleRange({TitleFirstRow, 1, CurrentRow, n}, [](CellStyle &style) { style.framed = true; });
    // For each column, if the second title row has text, that text is centred. Otherwise the
    // column had no '|', and its title is merged down through all title levels.
    if (TitleLevels > 1) {
        for (int c = 1; c <= n; ++c) {
            if (!m_sheet.value(TitleFirstRow + 1, c).isNull()) {
                m_sheet.styleAt(TitleFirstRow + 1, c).align = CellStyle::Align::Center;
            } else {
                const CellRange range{TitleFirstRow, c, TitleFirstRow + TitleLevels - 1, c};
                m_sheet.styleRange(range, [](CellStyle &style) { style.align = CellStyle::Align::Center; });
                m_sheet.merge(range);
            }
        }
    }
    // Autofit is applied only when TemplateHeadRows is exactly 1, which is always the case for a
    // new workbook.
    if (TemplateHeadRows == 1) {
        for (int c = 1; c <= n; ++c)
            m_sheet.autoFitColumn(c);
    }
    for (int c = 1; c <= n; ++c) {
        if (isTwoDecimalColumn(m_columns[c - 1].fieldName))
            m_sheet.setColumnNumberFormat(c, QStringLiteral("0.00"));
    }
    // Row R+1, which lies above the title and is not written here, is removed so the title follows
    // straight after the template's head rows.
    m_sheet.deleteRow(TemplateHeadRows + 1);
}

void TContainerIterator::ShowPrintPreview(QWidget *parent)
{
    // Margins are applied only when a page setup was given, which writeDocument does only for
    // printing.
    if (PageSetup) {
        sheet::PageMargins margins;
        margins.top = PageSetup->TopMargin;
        margins.bottom = PageSetup->BottomMargin;
        margins.left = PageSetup->LeftMargin;
        margins.right = PageSetup->RightMargin;
        margins.header = PageSetup->HeaderMargin;
        margins.footer = PageSetup->FooterMargin;
        m_sheet.margins = margins;
    }
    sheet::previewSheet(m_sheet, Title, parent);
}

QString TContainerIterator::SaveToFile(QWidget *parent)
{
    widgets::FileDialogRequest request;
    request.fileName = Title;
    request.filter = QStringLiteral("Excel文件|*.xlsx");
    const QString chosen = widgets::fileDialogs().saveFileName(parent, request);
    if (chosen.isEmpty())
        return {};
    // The name the user chose is passed through gridExportFileName before the replace check, so
    // the confirmation and the return value use the adjusted path.
    const QString path = sheet::gridExportFileName(chosen, sheet::GridExportType::Excel);
    if (!widgets::confirmReplace(path))
        return {};
    // The workbook is written to a temporary path supplied by saveReplacing, which then puts the
    // result at path.
    sheet::saveReplacing(path, [this](const QString &temporaryPath) { return sheet::writeXlsx(m_sheet, temporaryPath); });
    return path;
}

} // namespace lm::client
