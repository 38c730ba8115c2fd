#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace lm {

// Conversions of values read from datasets and queries. A null value is an invalid (or
// null) QVariant. Text is read as a number with "." as the decimal point; text that is not
// a number raises lm::DataError, as do values of other kinds (dates, blobs).

// Unassigned or null -> 0; otherwise the value as a float.
double VarToFloatDef(const QVariant &value);

// Unassigned or null -> 0; otherwise the value rounded to the nearest integer, halves to
// even (2.5 -> 2, 3.5 -> 4). Integer values are taken exactly; a value outside the 64-bit
// range raises lm::DataError.
qint64 VarToInt64Def(const QVariant &value);

// Unassigned or null -> "0"; otherwise the value as a float in general format with up to
// 15 significant digits ("1.5", "1E15").
QString VarToTextDef(const QVariant &value);

// VarToFloatDef(value) rounded to `decimals` places (0 when negative), halves away from
// zero on its decimal text: 2.345 -> 2.35, 1.005 -> 1.01, -2.5 -> -3.
double RoundTo(const QVariant &value, int decimals);

// Empty text -> 0; otherwise every "," is removed and the rest read as a float
// ("1,234.50" -> 1234.5). Text that is not a number raises lm::DataError.
double TextToFloat(const QString &text);

// True for empty text, otherwise whether the text read as a float is 0; text that is not a
// number raises lm::DataError.
bool IsZeroText(const QString &text);

// The number a text holds: optional blanks around, optional sign, digits with an optional
// "." and an optional exponent ("-1.5", ".5", "1e3"). Nothing for any other text,
// including "inf", "nan", thousands separators and values beyond the double range.
std::optional<double> parseFloat(const QString &text);

} // namespace lm
