#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace lm::widgets {
class DbGrid;
}

namespace lm::client {

// What a document window hands to its commands "打印" and "导出Excel".
struct DocumentSheetSource
{
    QList<QWidget *> headerPanels;   // scanned in this order
    QStringList skippedNames;        // header controls left out (the status label, the caption)
    widgets::DbGrid *grid = nullptr; // the lines
    QString title;                   // the window caption
};

// "打印": the document laid out on a sheet (with the company's template) in the print
// preview with the company's page margins.
void printDocumentSheet(const DocumentSheetSource &source, QWidget *parent);

// "导出Excel": the document laid out on a sheet (with the company's template) saved as an
// ".xlsx" workbook under a name the user chooses (an existing file replaced only when the user
// agrees). Returns the path written, "" when the user cancelled or kept the file; a failure leaves nothing under the chosen name and throws lm::DataError with
// the message for the user.
QString exportDocumentSheet(const DocumentSheetSource &source, QWidget *parent);

} // namespace lm::client
