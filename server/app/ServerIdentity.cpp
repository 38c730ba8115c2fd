#include "server/app/ServerIdentity.h"

#include "platform/core/Errors.h"
#include "platform/remote/Fingerprint.h"
#include "server/app/SelfSignedCertificate.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSysInfo>

namespace lm::server {

namespace {

constexpr int OwnCertificateDays = 100 * 365;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法读取证书文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

// Written for the server's user only, from the first byte on.
void writePrivateFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                         && file.write(content) == content.size() && file.flush();
    if (!written)
        throw DataError(QStringLiteral("无法写入证书文件 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

ServerIdentity identityOf(const QByteArray &certificatePem, const QByteArray &keyPem, const QString &certificateFile,
                          const QString &keyFile)
{
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
    if (chain.isEmpty() || chain.constFirst().isNull())
        throw DataError(QStringLiteral("证书文件 %1 中没有证书").arg(QDir::toNativeSeparators(certificateFile)));
    QSslKey key(keyPem, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        throw DataError(QStringLiteral("密钥文件 %1 无法读取（需要未加密的 PEM 格式的 EC 或 RSA 密钥）")
                            .arg(QDir::toNativeSeparators(keyFile)));
    ServerIdentity identity;
    identity.tls = QSslConfiguration::defaultConfiguration();
    identity.tls.setLocalCertificateChain(chain);
    identity.tls.setPrivateKey(key);
    identity.tls.setPeerVerifyMode(QSslSocket::VerifyNone);   // clients prove who they are by logging in
    identity.tls.setProtocol(QSsl::TlsV1_2OrLater);
    identity.fingerprint = remote::certificateFingerprint(chain.constFirst());
    identity.certificateFile = certificateFile;
    return identity;
}

} // namespace

ServerIdentity ownServerIdentity(const QString &settingsFolder)
{
    const QString certificateFile = settingsFolder + QStringLiteral("/LmServer.crt");
    const QString keyFile = settingsFolder + QStringLiteral("/LmServer.key");
    bool created = false;
    if (!QFile::exists(certificateFile) || !QFile::exists(keyFile)) {
        QDir().mkpath(settingsFolder);
        const QString host = QSysInfo::machineHostName();
        const PemPair made = createSelfSignedCertificate(host.isEmpty() ? QStringLiteral("LmServer") : host,
                                                         OwnCertificateDays);
        writePrivateFile(keyFile, made.privateKey);
        writePrivateFile(certificateFile, made.certificate);
        created = true;
    }
    ServerIdentity identity = identityOf(readFile(certificateFile), readFile(keyFile), certificateFile, keyFile);
    identity.created = created;
    return identity;
}

ServerIdentity siteServerIdentity(const QString &certificateFile, const QString &keyFile)
{
    return identityOf(readFile(certificateFile), readFile(keyFile), certificateFile, keyFile);
}

} // namespace lm::server
