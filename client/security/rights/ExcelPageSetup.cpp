/*
 * Parses the stored comma-separated margin text and assigns all six margins only after each of the
 * first six pieces has parsed as a number.
 */
#include "client/security/rights/ExcelPageSetup.h"

#include <QStringList>

#include <array>

namespace lm::rights {

bool TExcelPageSetup::read(const QString &text)
{
    QStringList pieces = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
    // A trailing comma leaves an empty last piece; dropping it lets "2,2,2,2,1,1," count as six
    // pieces.
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    if (pieces.size() < 6)
        return false;
    std::array<double, 6> values{};
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        // The text is split on commas before parsing, so "1,5,1,5,1,1,0,5,0,5" reads as 1, 5, 1,
        // 5, 1, 1.
        values[i] = pieces.at(i).toDouble(&ok);
        if (!ok)
            return false;
    }
    TopMargin = values[0];
    BottomMargin = values[1];
    LeftMargin = values[2];
    RightMargin = values[3];
    HeaderMargin = values[4];
    FooterMargin = values[5];
    return true;
}

} // namespace lm::rights
