/*
 * Implements the grid commands of list windows, working on the grid's dataset and model. Find and
 * filter first fetch every remaining packet under a wait cursor and then open their dialog. The
 * two exports check for rows, ask for a file name, confirm any replacement and write the file.
 * Print previews the grid's model directly.
 */
#include "client/basedata/framework/GridTools.h"

#include "client/basedata/framework/TKingFilterDialog.h"
#include "client/basedata/framework/TfrmFindPublic.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/print/GridPrinter.h"
#include "platform/sheet/GridExport.h"

namespace lm::client {

namespace {

bool hasRows(widgets::DbGrid &grid)
{
    // A missing, closed or empty dataset counts as having no rows, and the message is shown.
    ClientDataSet *dataSet = grid.dataSet();
    if (dataSet && dataSet->isActive() && !dataSet->isEmpty())
        return true;
    widgets::showMessage(QStringLiteral("没有数据,不能导出！"));
    return false;
}

} // namespace

void findInGrid(QWidget *parent, widgets::DbGrid &grid)
{
    ClientDataSet *dataSet = grid.dataSet();
    if (!dataSet || !dataSet->isActive())
        return;
    {
        widgets::WaitCursor wait;
        dataSet->fetchAll();
    }
    TfrmFindPublic::find(parent, *dataSet, grid, QString(), 0);
}

void filterGrid(QWidget *parent, widgets::DbGrid &grid)
{
    ClientDataSet *dataSet = grid.dataSet();
    if (!dataSet || !dataSet->isActive())
        return;
    {
        widgets::WaitCursor wait;
        dataSet->fetchAll();
    }
    TKingFilterDialog::run(parent, grid, *dataSet);
}

void printGrid(QWidget *parent, widgets::DbGrid &grid, const QString &caption)
{
    // There is no row check here, so an empty grid still previews.
    print::previewGrid(*grid.model(), print::gridPrintOptions(grid, caption), parent);
}

void exportGrid(QWidget *parent, widgets::DbGrid &grid, const QString &caption)
{
    if (!hasRows(grid))
        return;
    widgets::FileDialogRequest request;
    request.fileName = caption;
    request.filter = sheet::gridExportFilter();
    // Receives the index of the filter entry the user picked, and that index selects the export
    // type.
    int chosenType = 0;
    const QString chosen = widgets::fileDialogs().saveFileName(parent, request, &chosenType);
    if (chosen.isEmpty())
        return;
    const sheet::GridExportType type = sheet::gridExportTypeAt(chosenType);
    // The chosen name is adjusted to the picked type before the replace check, so the check sees
    // the real file.
    const QString path = sheet::gridExportFileName(chosen, type);
    if (!widgets::confirmReplace(path))
        return;
    widgets::WaitCursor wait;
    sheet::exportGrid(*grid.model(), type, path);
}

void exportTableAsSql(QWidget *parent, widgets::DbGrid &grid, const QString &table, const QString &caption)
{
    // The table name is checked before the rows, since the script cannot be built without it.
    if (table.isEmpty()) {
        widgets::showMessage(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
        return;
    }
    if (!hasRows(grid))
        return;
    widgets::FileDialogRequest request;
    request.fileName = caption;
    request.filter = QStringLiteral("文本文件(*.txt)|*.txt");
    const QString chosen = widgets::fileDialogs().saveFileName(parent, request);
    if (chosen.isEmpty())
        return;
    const QString path = sheet::sqlScriptFileName(chosen);
    if (!widgets::confirmReplace(path))
        return;
    QStringList lines;
    {
        widgets::WaitCursor wait;
        // The script is built from the TData module while the wait cursor shows; saving to disk
        // runs after the cursor is restored.
        TableToSqlScript(Data(), table, lines);
    }
    sheet::saveSqlScript(lines, path);
}

} // namespace lm::client
