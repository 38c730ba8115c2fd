/*
 * Formats a certificate's SHA-256 digest as upper-case hex in colon-joined groups of four. It also
 * brings a typed fingerprint into that same form, so the two can be compared as plain strings.
 */
#include "platform/remote/Fingerprint.h"

#include <QCryptographicHash>
#include <QSslCertificate>

#include <cctype>

namespace lm::remote {

namespace {

constexpr int FingerprintDigits = 64;
constexpr int GroupDigits = 4;

QString grouped(const QString &digits)
{
    QString text;
    for (int i = 0; i < digits.size(); i += GroupDigits) {
        if (i > 0)
            text += QLatin1Char(':');
        text += digits.mid(i, GroupDigits);
    }
    return text;
}

} // namespace

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return grouped(QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex()).toUpper());
}

QString normalizedFingerprint(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isSpace() || c == QLatin1Char(':') || c == QLatin1Char('-'))
            continue;
        // Non-ASCII characters are refused before std::isxdigit sees them, and any non-hex
        // character invalidates the whole text.
        if (c.unicode() > 0x7f || !std::isxdigit(c.unicode()))
            return {};
        digits += c.toUpper();
    }
    return digits.size() == FingerprintDigits ? grouped(digits) : QString();
}

} // namespace lm::remote
