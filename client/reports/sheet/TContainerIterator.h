#pragma once

#include "client/security/rights/ExcelPageSetup.h"
#include "platform/sheet/Sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace lm::widgets {
class DbGrid;
}

namespace lm::client {

// One field of a document's header as the sheet shows it: the control's displayed text and
// whether it is a label. A filler cell (added so that every row has as many cells as the
// widest) shows nothing.
struct TCell
{
    QString Text;
    bool IsLabel = false;
    bool filler = false;
};
using TRow = QList<TCell>;
using THeadRowArray = QList<TRow>;

// The header panels' fields as rows of cells. Each panel's direct children are visited in
// child order, skipping the names given and hidden controls. Labels give their caption, edit
// fields, date fields and drop-down lists their displayed text; other controls are left out.
// A control's place is its cell in the panel's grid or box layout, or its position when the
// panel has no layout. Controls in the same row form one row, ordered left to right; rows are
// ordered top to bottom, each panel's after the previous panel's. Every row is filled up with
// filler cells to the length of the longest.
THeadRowArray scanHeaderPanels(const QList<QWidget *> &panels, const QStringList &skippedNames);

// Lays a document out on a sheet: the title, the header fields as rows of label and value
// cells, the line grid's column titles (a title "A|B" spreads over two title rows, equal upper
// parts of neighbouring columns merged), one row per line and the footer row of totals, all
// framed; then prints it or saves it. A template workbook's first TemplateHeadRows rows stay
// on top, its next row is replaced by the document and its rows after that follow below.
//
// Use: construct with the header panels, set Grid, Title, TemplateFile, TemplateHeadRows and
// (for printing) PageSetup, then OpenWorkbook(), WriteHeader(), WriteGrid() and
// ShowPrintPreview() or SaveToFile().
class TContainerIterator
{
public:
    explicit TContainerIterator(const QList<QWidget *> &headerPanels,
                                const QStringList &skippedNames = {QStringLiteral("pStatus")});

    int CurrentRow = 1;              // the sheet row written last
    const int HeaderFirstColumn = 2; // sheet column of the first header cell
    int TitleFirstRow = 0;           // first row of the column titles (0: not written)
    int TitleLevels = 1;             // number of column-title rows
    THeadRowArray HeadRows;

    widgets::DbGrid *Grid = nullptr;
    QString Title;
    QString TemplateFile;            // empty: a new workbook
    int TemplateHeadRows = 0;        // forced to 1 without a template
    std::optional<rights::TExcelPageSetup> PageSetup;   // printing only

    // Reads the template (lm::DataError when it cannot be read, an ".xls" one included) or
    // starts an empty sheet.
    void OpenWorkbook();
    // The title (merged over two rows and the grid's width, "黑体" 20 points bold, centred)
    // and the header rows from column 2.
    void WriteHeader();
    // Column titles and lines (nothing when the grid's dataset is closed).
    void WriteGrid();
    // The print preview with PageSetup's margins.
    void ShowPrintPreview(QWidget *parent);
    // Asks for a file name (proposing the title) and writes the workbook there; the name gets
    // ".xlsx" when it has no such ending. A file already under that name is replaced only when
    // the user agrees. Returns the path written, "" when the user cancelled or kept the file.
    // On failure nothing is left under that name and lm::DataError tells why.
    QString SaveToFile(QWidget *parent);

    const sheet::Sheet &sheet() const { return m_sheet; }

private:
    struct Column
    {
        int logical;
        QString title;
        QString fieldName;
        bool numeric;
    };

    void WriteColumnTitles();
    void WriteRows();
    // The value a line or footer cell holds: numbers as numbers, a zero or "0" as nothing.
    QVariant cellValue(const Column &column, const QString &text, const QVariant &value) const;

    QList<Column> m_columns;   // the grid's visible columns in display order
    sheet::Sheet m_sheet;
};

} // namespace lm::client
