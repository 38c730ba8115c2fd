#include "client/reports/sheet/DocumentSheet.h"

#include "client/reports/sheet/TContainerIterator.h"
#include "client/security/rights/TGlobal.h"

#include <QFileInfo>

namespace lm::client {
namespace {

// The exporter set up with the company's spreadsheet settings, sheet written. A template
// name that names no file is cleared in the rights holder, so that every later export of
// this run starts from a new workbook.
void writeDocument(TContainerIterator &iterator, const DocumentSheetSource &source, bool printing)
{
    rights::TSystemFunctionRight *holder = rights::TGlobal::instance().rights();
    if (holder && !holder->fExportModalFile.isEmpty() && !QFileInfo::exists(holder->fExportModalFile))
        holder->fExportModalFile.clear();
    iterator.Grid = source.grid;
    iterator.Title = source.title;
    if (holder) {
        iterator.TemplateFile = holder->fExportModalFile;
        iterator.TemplateHeadRows = holder->fExportModalRow;
        if (printing)
            iterator.PageSetup = holder->ExcelPageSetup;
    }
    iterator.OpenWorkbook();
    iterator.WriteHeader();
    iterator.WriteGrid();
}

} // namespace

void printDocumentSheet(const DocumentSheetSource &source, QWidget *parent)
{
    TContainerIterator iterator(source.headerPanels, source.skippedNames);
    writeDocument(iterator, source, true);
    iterator.ShowPrintPreview(parent);
}

QString exportDocumentSheet(const DocumentSheetSource &source, QWidget *parent)
{
    TContainerIterator iterator(source.headerPanels, source.skippedNames);
    writeDocument(iterator, source, false);
    return iterator.SaveToFile(parent);
}

} // namespace lm::client
