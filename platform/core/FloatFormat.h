#pragma once

#include <QString>

namespace lm {

// Display patterns such as "#,0.00", "#,0.###", "#,#.###", "0.#", "#.0000":
//   0   a digit that is always shown          #   a digit shown only when significant
//   ,   thousands separators (anywhere in the pattern)
//   .   the decimal point
//   ;   separates sections: positive;negative;zero (a missing or empty section uses the first)
//   "…" or '…'  literal text; any other character before or after the digits is copied.
// The value is taken to 15 significant digits and then rounded half away from zero to the
// pattern's decimals, so 2.345 shows as "2.35" with "0.00". A single section shows negative
// values with a leading "-"; a value that rounds to zero never shows a sign. With no
// required digit ("#,#.###") zero shows as empty text. An empty pattern gives the general
// format (formatGeneral). Exponent patterns are not supported.
QString formatFloat(double value, const QString &pattern);

// The value rounded as formatFloat(value, pattern) shows it (numbers are stored as shown);
// unchanged for an empty pattern.
double roundByFormat(double value, const QString &pattern);

// The edit pattern of a display pattern: every "," removed, so numbers are edited without
// thousands separators ("#,0.00" edits as "0.00").
QString editFormatOf(const QString &displayPattern);

// A number as typed from the way `displayPattern` shows it: the thousands separators taken
// out when the pattern groups and they stand between groups of three digits ("1,500.00"
// under "#,0.00" is "1500.00"); any other text as it is, for the caller to refuse.
QString withoutGroupSeparators(const QString &text, const QString &displayPattern);

// C-style "%.<decimals>f": fixed decimals, no grouping, "." as the decimal point, halves
// away from zero on the 15-digit decimal text ("%.2f" of 1.005 is "1.01").
QString formatFixed(double value, int decimals);

// General format with up to `significant` digits: plain notation unless the decimal
// exponent is above `significant` or the value is below 0.0001, then "1.5E20", "1E-5".
// Trailing zeros are dropped; negative zero shows as "0".
QString formatGeneral(double value, int significant = 15);

} // namespace lm
