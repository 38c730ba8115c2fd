/*
 * Chooses file paths through Qt's file dialogs, unless a replacement service was installed with
 * setFileDialogs; fileDialogs() then returns that one. saveFileName wraps the protected
 * chooseSaveFileName hook and sets the filter number to 0 whenever no path comes back. toQtFilter
 * turns the request's "description|pattern" text into Qt's ";;" form. The save dialog never asks
 * about replacing a file, so confirmReplace does that for the name finally written.
 */
#include "platform/widgets/FileDialogs.h"

#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace lm::widgets {
namespace {

class QtFileDialogs : public FileDialogs
{
public:
    QString openFileName(QWidget *parent, const FileDialogRequest &request) override
    {
        // With no parent given, the active window becomes the dialog's parent.
        return QFileDialog::getOpenFileName(parent ? parent : QApplication::activeWindow(),
                                            request.title, request.directory,
                                            toQtFilter(request.filter));
    }

protected:
    QString chooseSaveFileName(QWidget *parent, const FileDialogRequest &request, int &chosenFilter) override
    {
        // The proposed name is joined to the directory, e.g. "C:/data" and "a.mdb" start at
        // "C:/data/a.mdb"; with no name the dialog starts in the directory itself.
        const QString start = request.fileName.isEmpty()
                                  ? request.directory
                                  : QDir(request.directory).filePath(request.fileName);
        const QString filters = toQtFilter(request.filter);
        QString selected;
        // The caller asks about replacing, with the name it writes (see confirmReplace).
        const QString path = QFileDialog::getSaveFileName(parent ? parent : QApplication::activeWindow(),
                                                          request.title, start, filters, &selected,
                                                          QFileDialog::DontConfirmOverwrite);
        // The selected filter's position in the list, from 1: for "数据库文件 (*.mdb);;所有文件 (*.*)" with
        // the second chosen, indexOf gives 1, so 2; a text not found gives -1 + 1 = 0.
        chosenFilter = int(filters.split(QStringLiteral(";;")).indexOf(selected)) + 1;
        return path;
    }
};

QtFileDialogs &qtFileDialogs()
{
    // Created on first use and kept for the program's life.
    static QtFileDialogs service;
    return service;
}

// Not owned: setFileDialogs only swaps the pointer, and null means the Qt dialogs.
FileDialogs *installed = nullptr;

} // namespace

QString FileDialogs::saveFileName(QWidget *parent, const FileDialogRequest &request, int *chosenFilter)
{
    int chosen = 0;
    QString path = chooseSaveFileName(parent, request, chosen);
    // An empty path means cancel, so 0 is reported whatever the implementation set.
    if (path.isEmpty())
        chosen = 0;
    if (chosenFilter)
        *chosenFilter = chosen;
    return path;
}

bool confirmReplace(const QString &path)
{
    const QFileInfo file(path);
    // A missing path or a directory needs no question.
    if (!file.exists() || file.isDir())
        return true;
    // No is the default button, so Enter keeps the existing file.
    return messageBox(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(file.fileName()), applicationTitle(),
                      MessageIcon::Question, MessageButton::Yes | MessageButton::No, MessageButton::No)
           == MessageButton::Yes;
}

FileDialogs &fileDialogs()
{
    return installed ? *installed : qtFileDialogs();
}

FileDialogs *setFileDialogs(FileDialogs *service)
{
    // The previous service is returned so a test can put it back; passing null restores the Qt
    // dialogs.
    FileDialogs *previous = installed;
    installed = service;
    return previous;
}

QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read in pairs; a trailing description with no pattern is dropped, e.g. "A|*.a|B"
    // gives only "A (*.a)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        // Qt separates patterns with spaces: "*.mdb;*.accdb" becomes "*.mdb *.accdb".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace lm::widgets
