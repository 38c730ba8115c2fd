/*
 * Provides the server's TLS identity: either its own self-signed certificate, made once into the
 * settings folder and read back on later starts, or a site's certificate and key given as files.
 * All three public functions end in identityOf, which reads both PEM files, checks that the key
 * opens as EC or RSA and matches the certificate, and builds a QSslConfiguration serving that
 * chain and key without asking clients for certificates. Only ownServerIdentity writes files: the
 * key first, then the certificate, each put in place by one rename.
 */
#include "server/app/ServerIdentity.h"

#include "platform/core/Errors.h"
#include "platform/remote/Fingerprint.h"
#include "server/app/SelfSignedCertificate.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSysInfo>
#include <QTemporaryFile>

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace lm::server {

namespace {

// A hundred years in days, leap days not counted: 36500.
constexpr int OwnCertificateDays = 100 * 365;

// Reads the whole file; only a failure to open it throws.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法读取证书文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

// Written under a temporary name (readable by the server's user only from the first byte on),
// given its permissions, then put in place in one step: a reader never sees half a file.
void writeFileInPlace(const QString &path, const QByteArray &content, QFile::Permissions permissions)
{
    const auto failed = [&](const QString &reason) {
        return DataError(QStringLiteral("无法写入证书文件 %1：%2").arg(QDir::toNativeSeparators(path), reason));
    };
    // The XXXXXX becomes random characters; the file lies in the same folder as path, so the
    // rename below stays within one file system.
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    // flush hands Qt's buffer to the system before the rename, so the renamed file is complete.
    if (!file.open() || file.write(content) != content.size() || !file.flush() || !file.setPermissions(permissions))
        throw failed(file.errorString());
    // Replaces a file left without its partner by an earlier start.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw failed(qt_error_string(errno));
    // Only now that it is renamed: until here the temporary file removes itself when it leaves
    // scope, including when a throw above ends the function.
    file.setAutoRemove(false);
}

// Whether the key is the one the certificate was made for: a pair that is not would make
// every handshake fail.
bool belongTogether(const QByteArray &certificatePem, const QByteArray &keyPem)
{
    // The BIO reads the PEM bytes where they lie, so it must not outlive the QByteArray it was
    // made from.
    const auto bioOf = [](const QByteArray &pem) {
        return std::unique_ptr<BIO, decltype(&BIO_free)>(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    };
    const auto certificateBio = bioOf(certificatePem);
    const auto keyBio = bioOf(keyPem);
    const std::unique_ptr<X509, decltype(&X509_free)> certificate(
        certificateBio ? PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr) : nullptr, X509_free);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    // Anything that cannot be read counts as not belonging together. Only the first certificate in
    // the file is read, which must be the server's own.
    return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}

ServerIdentity identityOf(const QByteArray &certificatePem, const QByteArray &keyPem, const QString &certificateFile,
                          const QString &keyFile)
{
    // fromData reads every certificate in the file, so a site's file may hold its chain after the
    // server's certificate; the first one is the server's.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
    if (chain.isEmpty() || chain.constFirst().isNull())
        throw DataError(QStringLiteral("证书文件 %1 中没有证书").arg(QDir::toNativeSeparators(certificateFile)));
    // Tried as EC first, then RSA: QSslKey has to be told the algorithm, and the server's own key
    // is EC.
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        throw DataError(QStringLiteral("密钥文件 %1 无法读取（需要未加密的 PEM 格式的 EC 或 RSA 密钥）")
                            .arg(QDir::toNativeSeparators(keyFile)));
    if (!belongTogether(certificatePem, keyPem))
        throw DataError(QStringLiteral("证书文件 %1 与密钥文件 %2 不匹配")
                            .arg(QDir::toNativeSeparators(certificateFile), QDir::toNativeSeparators(keyFile)));
    ServerIdentity identity;
    // Starts from Qt's defaults and sets only the identity, client verification and the lowest
    // protocol.
    identity.tls = QSslConfiguration::defaultConfiguration();
    identity.tls.setLocalCertificateChain(chain);
    identity.tls.setPrivateKey(key);
    identity.tls.setPeerVerifyMode(QSslSocket::VerifyNone);   // clients prove who they are by logging in
    identity.tls.setProtocol(QSsl::TlsV1_2OrLater);
    // Taken from the server's own certificate, not from the authorities after it in the chain.
    identity.fingerprint = remote::certificateFingerprint(chain.constFirst());
    identity.certificateFile = certificateFile;
    return identity;
}

QString ownCertificateFile(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("/LmServer.crt");
}

QString ownKeyFile(const QString &settingsFolder)
{
    return settingsFolder + QStringLiteral("/LmServer.key");
}

} // namespace

ServerIdentity ownServerIdentity(const QString &settingsFolder)
{
    const QString certificateFile = ownCertificateFile(settingsFolder);
    const QString keyFile = ownKeyFile(settingsFolder);
    bool created = false;
    // Either file missing means both are made anew, replacing the one that is there, so a new key
    // never sits beside an old certificate.
    if (!QFile::exists(certificateFile) || !QFile::exists(keyFile)) {
        // mkpath's result is not checked: a folder that cannot be made shows up as a write failure
        // below.
        QDir().mkpath(settingsFolder);
        // An empty host name would leave the subject empty, so LmServer is used instead.
        const QString host = QSysInfo::machineHostName();
        const PemPair made = createSelfSignedCertificate(host.isEmpty() ? QStringLiteral("LmServer") : host,
                                                         OwnCertificateDays);
        // The key first: a certificate in place always has its key beside it.
        writeFileInPlace(keyFile, made.privateKey, QFile::ReadOwner | QFile::WriteOwner);
        // The certificate may be read by anyone: unlike the key, it holds nothing private.
        writeFileInPlace(certificateFile, made.certificate,
                         QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        created = true;
    }
    // Read back from the files even when just made, so a new identity goes through the same checks
    // as an existing one.
    ServerIdentity identity = identityOf(readFile(certificateFile), readFile(keyFile), certificateFile, keyFile);
    identity.created = created;
    return identity;
}

ServerIdentity existingServerIdentity(const QString &settingsFolder)
{
    const QString certificateFile = ownCertificateFile(settingsFolder);
    const QString keyFile = ownKeyFile(settingsFolder);
    // Never makes files, so callers other than the running server can use it without writing to
    // the settings folder.
    if (!QFile::exists(certificateFile) || !QFile::exists(keyFile))
        throw DataError(QStringLiteral("服务器尚未生成证书，请先启动一次服务器"));
    return identityOf(readFile(certificateFile), readFile(keyFile), certificateFile, keyFile);
}

ServerIdentity siteServerIdentity(const QString &certificateFile, const QString &keyFile)
{
    return identityOf(readFile(certificateFile), readFile(keyFile), certificateFile, keyFile);
}

} // namespace lm::server
