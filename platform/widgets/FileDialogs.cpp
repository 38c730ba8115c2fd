#include "platform/widgets/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace lm::widgets {
namespace {

class QtFileDialogs : public FileDialogs
{
public:
    QString openFileName(QWidget *parent, const FileDialogRequest &request) override
    {
        return QFileDialog::getOpenFileName(parent ? parent : QApplication::activeWindow(),
                                            request.title, request.directory,
                                            toQtFilter(request.filter));
    }

protected:
    QString chooseSaveFileName(QWidget *parent, const FileDialogRequest &request, int &chosenFilter) override
    {
        const QString start = request.fileName.isEmpty()
                                  ? request.directory
                                  : QDir(request.directory).filePath(request.fileName);
        const QString filters = toQtFilter(request.filter);
        QString selected;
        const QString path = QFileDialog::getSaveFileName(parent ? parent : QApplication::activeWindow(),
                                                          request.title, start, filters, &selected,
                                                          QFileDialog::DontConfirmOverwrite);
        chosenFilter = int(filters.split(QStringLiteral(";;")).indexOf(selected)) + 1;
        return path;
    }
};

QtFileDialogs &qtFileDialogs()
{
    static QtFileDialogs service;
    return service;
}

FileDialogs *installed = nullptr;

} // namespace

QString FileDialogs::saveFileName(QWidget *parent, const FileDialogRequest &request, int *chosenFilter)
{
    int chosen = 0;
    QString path = chooseSaveFileName(parent, request, chosen);
    if (path.isEmpty())
        chosen = 0;
    if (chosenFilter)
        *chosenFilter = chosen;
    return path;
}

FileDialogs &fileDialogs()
{
    return installed ? *installed : qtFileDialogs();
}

FileDialogs *setFileDialogs(FileDialogs *service)
{
    FileDialogs *previous = installed;
    installed = service;
    return previous;
}

QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        entries << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace lm::widgets
