/*
 * Chooses the default install root from the program's folder and a marker, falling back to a lanmu
 * folder in the user's data location.
 */
#include "platform/core/InstallRoot.h"

#include <QDir>
#include <QStandardPaths>

namespace lm {

QString defaultInstallRoot(const QString &programDir, const QString &marker)
{
    QDir parent(programDir);
    // cdUp fails when programDir is already a filesystem root, and then the marker is never looked
    // for.
    if (parent.cdUp() && parent.exists(marker))
        return parent.absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lanmu");
}

} // namespace lm
