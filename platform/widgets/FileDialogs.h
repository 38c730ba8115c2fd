#pragma once

#include <QString>

class QWidget;

namespace lm::widgets {

struct FileDialogRequest
{
    QString title;
    QString directory;  // where the dialog starts
    QString fileName;   // proposed name (save dialogs)
    QString filter;     // "description|pattern|description|pattern", e.g. "数据库文件|*.mdb"
};

// File choice through a service, so that tests can answer it.
class FileDialogs
{
public:
    virtual ~FileDialogs() = default;
    // The chosen path, or an empty text when the user cancelled. When `chosenFilter` is given it
    // receives the chosen entry of the request's type list, numbered from 1 (0 when cancelled).
    // The dialog does not ask about an existing file: the caller may still add an extension,
    // and asks about the name it writes with confirmReplace().
    QString saveFileName(QWidget *parent, const FileDialogRequest &request, int *chosenFilter = nullptr);
    virtual QString openFileName(QWidget *parent, const FileDialogRequest &request) = 0;

protected:
    // Sets `chosenFilter` to the chosen entry (from 1) when a path is chosen.
    virtual QString chooseSaveFileName(QWidget *parent, const FileDialogRequest &request, int &chosenFilter) = 0;
};

// Whether the file at `path` may be written: true when there is none, else only when the user
// answers "是" to "文件“<name>”已经存在，要替换它吗？".
bool confirmReplace(const QString &path);

FileDialogs &fileDialogs();
FileDialogs *setFileDialogs(FileDialogs *service);

// "数据库文件|*.mdb|所有文件|*.*" -> "数据库文件 (*.mdb);;所有文件 (*.*)"
QString toQtFilter(const QString &filter);

} // namespace lm::widgets
