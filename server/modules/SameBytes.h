#pragma once

#include <QByteArray>

namespace lm::server {

// Whether a and b are equal, taking as long for the first differing byte as for the last, so
// that the time of a password check tells nothing about how much of a guess was right.
inline bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace lm::server
