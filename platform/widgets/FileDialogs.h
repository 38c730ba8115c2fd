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
    // The chosen path, or an empty text when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const FileDialogRequest &request) = 0;
    virtual QString openFileName(QWidget *parent, const FileDialogRequest &request) = 0;
};

FileDialogs &fileDialogs();
FileDialogs *setFileDialogs(FileDialogs *service);

// "数据库文件|*.mdb|所有文件|*.*" -> "数据库文件 (*.mdb);;所有文件 (*.*)"
QString toQtFilter(const QString &filter);

} // namespace lm::widgets
