#include "server/modules/CommandGuard.h"

#include <algorithm>

namespace lm::server {

bool commandRefused(const QString &commandText)
{
    // Nearly every statement is plain ASCII, where comparing without case is upper-casing
    // first without the copy; other text takes that path as it is (upper case can lengthen it).
    const bool ascii = std::all_of(commandText.cbegin(), commandText.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        return QStringView(commandText).left(6).compare(QLatin1String("UPDATE"), Qt::CaseInsensitive) == 0
            && !commandText.contains(QLatin1String("SET"), Qt::CaseInsensitive);
    }
    const QString upper = commandText.toUpper();
    return upper.left(6) == QLatin1String("UPDATE") && !upper.contains(QLatin1String("SET"));
}

} // namespace lm::server
