#pragma once

#include <QStringList>

namespace lm::shell {

// The lines of a text file of the client (GBK, or UTF-8 when it is valid UTF-8); raises
// lm::DataError with the system's reason when it cannot be read.
QStringList readTextLines(const QString &file);

} // namespace lm::shell
