#pragma once

#include <QString>

namespace lm {

// This machine's name (the host name); raises lm::DataError when the system gives none.
QString GetLocalComputerName();

} // namespace lm
