#pragma once

#include <QString>

class QFileDevice;

namespace lm::client {

// Why writing `file` failed, for a message: "磁盘已满" when the disk is full, else the file's
// own error text.
QString writeFailureReason(const QFileDevice &file);

} // namespace lm::client
