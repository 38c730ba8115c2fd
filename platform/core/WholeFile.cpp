#include "WholeFile.h"

#include <QSaveFile>

namespace lm {

bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *reason)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write shows in the count: a buffered QSaveFile flushes its
    // buffer on commit and then renames a truncated file over the target without reporting it.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
                         && file.write(bytes) == bytes.size();
    if (!written)
        file.cancelWriting();
    if (written && file.commit())
        return true;
    if (reason)
        *reason = file.errorString();
    return false;
}

} // namespace lm
