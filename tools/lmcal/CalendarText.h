#pragma once

#include <QDate>
#include <QString>

namespace lmcal {

// A month laid out like cal(1), Sunday first, with the lunar day, solar term or festival
// under each day.
QString monthText(int year, int month);

// One tab-separated line for `date`: date, lunar year, lunar month (negative for a leap
// month), lunar day, year, month and day pillars, zodiac animal, solar term or empty.
QString tableLine(const QDate &date);

} // namespace lmcal
