#pragma once

#include <QString>

class QSslCertificate;

namespace lm::remote {

// A certificate's fingerprint as people compare it: the SHA-256 of its DER form in upper-case
// hex, in groups of four joined by ':' ("3F2A:9C01:...", 16 groups).
QString certificateFingerprint(const QSslCertificate &certificate);

// A fingerprint typed by someone in that form, with other separators or none, in either case;
// empty when it does not hold exactly 64 hex digits.
QString normalizedFingerprint(const QString &text);

} // namespace lm::remote
