/*
 * Returns Qt's host name for the machine, raising DataError rather than returning empty text.
 */
#include "ComputerName.h"

#include "Errors.h"

#include <QSysInfo>

namespace lm {

QString GetLocalComputerName()
{
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty())
        throw DataError(QStringLiteral("无法取得计算机名"));
    return name;
}

} // namespace lm
