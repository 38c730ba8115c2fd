#pragma once

#include <QString>

namespace lm::rights {

// The page margins for printing a spreadsheet, in centimetres.
struct TExcelPageSetup
{
    double TopMargin = 1.5;
    double BottomMargin = 1.5;
    double LeftMargin = 1;
    double RightMargin = 1;
    double HeaderMargin = 0.5;
    double FooterMargin = 0.5;

    // Reads the stored text: six or more comma-separated pieces, the first six decimal
    // numbers in the order above. Fewer pieces, or a first six that are not all numbers, keep
    // the margins as they are (a bad setting never stops the client); false then.
    bool read(const QString &text);
};

} // namespace lm::rights
