#pragma once

#include <QByteArray>
#include <QString>

namespace lm::server {

struct PemPair
{
    QByteArray certificate;
    QByteArray privateKey;
};

// A new P-256 key and a certificate for it, signed by itself (SHA-256), with commonName as
// its subject and, when it is a plain ASCII host name, as a DNS name, valid from now for
// `days`. Throws DataError when the crypto library fails.
PemPair createSelfSignedCertificate(const QString &commonName, int days);

} // namespace lm::server
