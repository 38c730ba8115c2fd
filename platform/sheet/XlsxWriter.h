#pragma once

#include <QString>

namespace lm::sheet {

struct GridTable;
class Sheet;

// Writes the table as an Excel 2007+ workbook with one sheet: the titles in bold, texts as
// text, numbers as numbers in the format their display text shows (decimals, thousands
// separator), each column as wide as its widest display text. Returns false on any failure
// (the file may then be partly written).
bool writeXlsx(const GridTable &table, const QString &path);

// Writes the sheet as an Excel 2007+ workbook with one sheet: its cells (texts as text,
// numbers as numbers), styles, merges, column widths, row heights and, when set, its page
// margins. Returns false on any failure (the file may then be partly written).
bool writeXlsx(const Sheet &sheet, const QString &path);

} // namespace lm::sheet
