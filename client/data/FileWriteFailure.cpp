#include "client/data/FileWriteFailure.h"

#include <QFileDevice>

namespace lm::client {

QString writeFailureReason(const QFileDevice &file)
{
    // Qt reports "no space left on the device" (ENOSPC) as a resource error.
    if (file.error() == QFileDevice::ResourceError)
        return QStringLiteral("磁盘已满");
    return file.errorString();
}

} // namespace lm::client
