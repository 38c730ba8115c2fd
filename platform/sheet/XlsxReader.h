#pragma once

#include <QString>

namespace lm::sheet {

class Sheet;

// Reads the first worksheet of an Excel 2007+ workbook (".xlsx"): cell values (shared and
// inline texts, numbers, the cached results of formulas), fonts, bold and italic, horizontal
// alignment, framed cells, number formats, merges, column widths, row heights and page
// margins. Throws lm::DataError with a message for the user: for a ".xls" file (the older
// format, which this reader does not read) the message asks for ".xlsx"; for a file that is
// missing or not a workbook it names the file.
Sheet readXlsx(const QString &path);

// "Excel模板必须是.xlsx格式的文件(Excel 2007及以后版本)，请在Excel中将模板另存为.xlsx：" + path
QString xlsTemplateRefusal(const QString &path);

} // namespace lm::sheet
