#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lm {

namespace {

// `significant` digits of |value| in scientific form, correctly rounded by the C++ library.
// Returns the digits and sets `exponent` so that value = 0.<digits> x 10^exponent.
QByteArray scientificDigits(double magnitude, int significant, int &exponent)
{
    char buffer[1100];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                                      std::chars_format::scientific, significant - 1);
    QByteArray digits;
    const char *p = buffer;
    for (; p < result.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    exponent = std::atoi(QByteArray(p + 1, result.ptr - p - 1).constData()) + 1;
    return digits;
}

// Keeps the first `keep` digits, rounding half away from zero, and drops trailing zeros.
void roundDigits(QByteArray &digits, int &exponent, int keep)
{
    if (keep >= digits.size()) {
        // nothing to cut
    } else if (keep < 0) {
        digits.clear();
    } else {
        const bool up = digits[keep] >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits.prepend('1');
                digits.truncate(qMax(keep, 1));
                ++exponent;
            }
        }
    }
    while (!digits.isEmpty() && digits.back() == '0')
        digits.chop(1);
}

bool isExactHalfCandidate(const QByteArray &digits, int position)
{
    if (position >= digits.size() || digits[position] != '5')
        return false;
    for (int i = position + 1; i < digits.size(); ++i)
        if (digits[i] != '0')
            return false;
    return true;
}

} // namespace

Decimal Decimal::fromDouble(double value, int significant)
{
    Decimal d;
    if (value == 0 || !std::isfinite(value))
        return d;
    d.negative = value < 0;
    significant = qBound(1, significant, 17);
    const double magnitude = std::fabs(value);
    d.digits = scientificDigits(magnitude, 17, d.exponent);
    // Seventeen digits hide whether a 5 at the cut is an exact half or lies a little
    // either side of it; the full expansion (at most 767 digits) settles it.
    if (isExactHalfCandidate(d.digits, significant))
        d.digits = scientificDigits(magnitude, 800, d.exponent);
    roundDigits(d.digits, d.exponent, significant);
    if (d.digits.isEmpty())
        d.negative = false;
    return d;
}

Decimal Decimal::roundedTo(int decimals) const
{
    Decimal d = *this;
    roundDigits(d.digits, d.exponent, d.exponent + decimals);
    if (d.digits.isEmpty()) {
        d.negative = false;
        d.exponent = 0;
    }
    return d;
}

double Decimal::toDouble() const
{
    if (digits.isEmpty())
        return 0.0;
    const QByteArray text = "0." + digits + 'e' + QByteArray::number(exponent);
    double value = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), value);
    return negative ? -value : value;
}

} // namespace lm
