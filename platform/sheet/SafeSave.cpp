#include "platform/sheet/SafeSave.h"

#include "platform/core/Errors.h"
#include "platform/sheet/GridExport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

namespace lm::sheet {
namespace {

// The content reaches the disk before the rename does, so that a crash or power loss in
// between leaves the old file rather than an empty one under the name.
bool syncToDisk(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

} // namespace

void saveReplacing(const QString &path, const std::function<bool(const QString &temporaryPath)> &write)
{
    const QFileInfo target(path);
    if (target.fileName().isEmpty() || target.isDir())
        throw DataError(gridExportErrorText());
    QTemporaryFile temporary(target.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open())
        throw DataError(gridExportErrorText());
    temporary.close();
    const QString temporaryPath = temporary.fileName();
    const QFileDevice::Permissions permissions =
        target.exists() ? QFile::permissions(path)
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                              | QFileDevice::ReadOther;
    if (!write(temporaryPath) || !QFile::setPermissions(temporaryPath, permissions) || !syncToDisk(temporaryPath)
        || std::rename(QFile::encodeName(temporaryPath).constData(),
                       QFile::encodeName(target.absoluteFilePath()).constData())
            != 0)
        throw DataError(gridExportErrorText());   // the temporary file removes itself
    temporary.setAutoRemove(false);
}

} // namespace lm::sheet
