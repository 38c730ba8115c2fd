#include "server/modules/CommandGuard.h"

namespace lm::server {

bool commandRefused(const QString &commandText)
{
    const QString upper = commandText.toUpper();
    return upper.left(6) == QLatin1String("UPDATE") && !upper.contains(QLatin1String("SET"));
}

} // namespace lm::server
