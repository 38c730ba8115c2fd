#pragma once

#include <QSslConfiguration>
#include <QString>

namespace lm::server {

// The certificate and key the server shows its clients over TLS.
struct ServerIdentity
{
    QSslConfiguration tls;
    QString fingerprint;       // of the server's own certificate (remote::certificateFingerprint)
    QString certificateFile;
    bool created = false;      // made just now
};

// The server's own certificate, LmServer.crt and LmServer.key in its settings folder (the key
// readable by the server's user only): made with a new key, signed by itself, when missing.
// Only the running server, holding its instance lock, calls it. Throws DataError when the
// files cannot be read or written.
ServerIdentity ownServerIdentity(const QString &settingsFolder);

// The server's own certificate as it is, never made: DataError when the server has not made
// it yet or the files cannot be read.
ServerIdentity existingServerIdentity(const QString &settingsFolder);

// A certificate from the site's own authority (the file may hold the chain after it) and its
// key, both PEM. Throws DataError when they cannot be read or do not belong together.
ServerIdentity siteServerIdentity(const QString &certificateFile, const QString &keyFile);

} // namespace lm::server
