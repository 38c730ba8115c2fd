#pragma once

#include <QByteArray>

namespace lm {

// A float as the decimal digits the user sees. Money and quantities are doubles, but every
// rounding the system does (display formats, RoundTo, "%.2f") works on the decimal text of
// the value, so 2.345 rounds to 2.35 although the double lies just below it.
struct Decimal
{
    bool negative = false;
    QByteArray digits; // significant digits, no leading or trailing '0'; empty for zero
    int exponent = 0;  // value = 0.<digits> x 10^exponent

    bool isZero() const { return digits.isEmpty(); }

    // The value rounded to `significant` digits, halves away from zero on its exact
    // binary expansion. 15 digits is what the platform's formatting works with.
    static Decimal fromDouble(double value, int significant = 15);

    // Rounded to `decimals` places after the point, halves away from zero.
    Decimal roundedTo(int decimals) const;

    // The nearest double; zero is always +0.0.
    double toDouble() const;
};

} // namespace lm
