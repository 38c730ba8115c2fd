#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace lm::sheet {

// The file types of the grid export, in the order of the save dialog's type list.
// The two spreadsheet types write Excel 2007+ workbooks (".xlsx").
enum class GridExportType {
    Excel = 1,         // "Microsoft Excel (*.xlsx)"
    Csv = 2,           // "Comma separated values (*.csv)"   UTF-8 with byte-order mark
    Html = 3,          // "HTML file (*.htm)"                UTF-8 table
    Rtf = 4,           // "Rich Text Format (*.rtf)"         \uN escapes
    ExcelWorkbook = 5, // "Microsoft Excel Workbook (*.xlsx)"
    Text = 6,          // "Text files (*.txt)"               UTF-8 with byte-order mark, tabs
};

// The save dialog's type list in the "description|pattern|..." form of FileDialogRequest.
QString gridExportFilter();
// The type of the n-th entry (1-based, as the list is numbered) of that list.
GridExportType gridExportTypeAt(int index);
// The type whose entry is this filter text: either "Microsoft Excel (*.xlsx)" (as Qt's dialog
// reports the chosen filter) or the description alone; Excel when no entry matches.
GridExportType gridExportTypeOf(const QString &filterText);
QString gridExportExtension(GridExportType type); // "xlsx", "csv", "htm", "rtf", "xlsx", "txt"
// The name to write: when the chosen name's last characters (as many as the extension has),
// compared without regard to case, differ from the extension, "." and the extension are appended.
QString gridExportFileName(const QString &chosen, GridExportType type);

// "生成文件时发生错误，请确保文件路径正确且没被锁定!"
QString gridExportErrorText();

// Writes every row of the model (display texts, column titles first; rows the model still has
// to fetch are fetched first) to `path` in the type's format. Cells showing a number go into
// workbooks as numbers (see readGrid), any other cell as the text shown. The file appears under `path` only when complete: on any failure nothing is left
// there (an existing file is kept as it was) and lm::DataError with gridExportErrorText() is
// thrown.
void exportGrid(QAbstractItemModel &model, GridExportType type, const QString &path);

// The name an SQL script is written under: ".txt" is always appended to the chosen name (also
// when it already ends in ".txt").
QString sqlScriptFileName(const QString &chosen);
// Saves SQL script lines as text to `path`; every line ends with CR LF. Throws lm::DataError
// with gridExportErrorText() on failure, leaving the file under `path` as it was.
void saveSqlScript(const QStringList &lines, const QString &path);

} // namespace lm::sheet
