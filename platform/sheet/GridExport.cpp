/*
 * Gives the save dialog its list of grid export types and writes a model's grid as one of them.
 * The table kTypes holds each type's description and extension, in the dialog's order. The filter
 * text, the index and name lookups and the file name rules are all derived from it. exportGrid
 * reads the model through readGrid and names the table after the file. Workbooks are written
 * through saveReplacing, and the text formats are built in memory and saved through
 * writeWholeFile. Every failure becomes lm::DataError with gridExportErrorText().
 */
#include "platform/sheet/GridExport.h"

#include "platform/core/Errors.h"
#include "platform/core/WholeFile.h"
#include "platform/sheet/GridTable.h"
#include "platform/sheet/SafeSave.h"
#include "platform/sheet/TextWriters.h"
#include "platform/sheet/XlsxWriter.h"

#include <QAbstractItemModel>
#include <QFileInfo>

namespace lm::sheet {
namespace {

struct TypeEntry
{
    GridExportType type;
    const char *description;
    const char *extension;
};

// The position in this table is the type's number. gridExportTypeAt depends on entry n-1 holding
// the type numbered n. Two types share "xlsx".
const TypeEntry kTypes[] = {
    {GridExportType::Excel, "Microsoft Excel", "xlsx"},
    {GridExportType::Csv, "Comma separated values", "csv"},
    {GridExportType::Html, "HTML file", "htm"},
    {GridExportType::Rtf, "Rich Text Format", "rtf"},
    {GridExportType::ExcelWorkbook, "Microsoft Excel Workbook", "xlsx"},
    {GridExportType::Text, "Text files", "txt"},
};

// A type that is not in the table, such as an integer cast to the enum, falls back to the first
// entry.
const TypeEntry &entryOf(GridExportType type)
{
    for (const TypeEntry &entry : kTypes) {
        if (entry.type == type)
            return entry;
    }
    return kTypes[0];
}

QString patternOf(const TypeEntry &entry)
{
    return QStringLiteral("*.") + QLatin1String(entry.extension);
}

// For example, "Comma separated values (*.csv)".
QString entryText(const TypeEntry &entry)
{
    return QLatin1String(entry.description) + QStringLiteral(" (") + patternOf(entry) + QLatin1Char(')');
}

// Being [[noreturn]] lets exportGrid end in fail() after its switch without returning a value.
[[noreturn]] void fail()
{
    throw DataError(gridExportErrorText());
}

// Text types: written whole to a temporary file beside the target, then renamed over it.
void saveBytes(const QString &path, const QByteArray &bytes)
{
    if (!writeWholeFile(path, bytes))
        fail();
}

} // namespace

// The entries alternate between the shown text and its pattern, for example "...|Comma separated
// values (*.csv)|*.csv|HTML file (*.htm)|*.htm|...".
QString gridExportFilter()
{
    QStringList parts;
    for (const TypeEntry &entry : kTypes)
        parts << entryText(entry) << patternOf(entry);
    return parts.join(QLatin1Char('|'));
}

GridExportType gridExportTypeAt(int index)
{
    // Out-of-range values, such as 0, 7 or a negative index, give Excel.
    return index >= 1 && index <= int(std::size(kTypes)) ? kTypes[index - 1].type : GridExportType::Excel;
}

GridExportType gridExportTypeOf(const QString &filterText)
{
    const QString text = filterText.trimmed();
    for (const TypeEntry &entry : kTypes) {
        // The match is exact after trimming and depends on case. "HTML file (*.htm)" and "HTML
        // file" both give Html.
        if (text == entryText(entry) || text == QLatin1String(entry.description))
            return entry.type;
    }
    return GridExportType::Excel;
}

QString gridExportExtension(GridExportType type)
{
    return QLatin1String(entryOf(type).extension);
}

QString gridExportFileName(const QString &chosen, GridExportType type)
{
    const QString extension = gridExportExtension(type);
    // Only the last characters are compared, and no dot is required. "data.CSV" and "datacsv" are
    // both kept as they are, and "data" becomes "data.csv".
    if (chosen.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

QString gridExportErrorText()
{
    return QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!");
}

void exportGrid(QAbstractItemModel &model, GridExportType type, const QString &path)
{
    GridTable table = readGrid(model);
    // completeBaseName drops only the last suffix, so "sales.q3.xlsx" titles the table "sales.q3".
    table.title = QFileInfo(path).completeBaseName();
    switch (type) {
    case GridExportType::Excel:
    case GridExportType::ExcelWorkbook:
        // The writer fills the temporary path that saveReplacing gives it. A false result stops
        // the rename and throws.
        saveReplacing(path, [&](const QString &temporaryPath) { return writeXlsx(table, temporaryPath); });
        return;
    case GridExportType::Csv:
        saveBytes(path, csvText(table));
        return;
    case GridExportType::Html:
        saveBytes(path, htmlText(table));
        return;
    case GridExportType::Rtf:
        saveBytes(path, rtfText(table));
        return;
    case GridExportType::Text:
        saveBytes(path, tabText(table));
        return;
    }
    // Reached only for a value with no case above.
    fail();
}

QString sqlScriptFileName(const QString &chosen)
{
    // The suffix is appended unconditionally: "run.txt" becomes "run.txt.txt".
    return chosen + QStringLiteral(".txt");
}

void saveSqlScript(const QStringList &lines, const QString &path)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    saveBytes(path, bytes);
}

} // namespace lm::sheet
