// The certificate and key the server shows: its own, made once under safe permissions and
// read by --fingerprint without being made, and a site's pair that must belong together.

#include "platform/core/Errors.h"
#include "server/app/SelfSignedCertificate.h"
#include "server/app/ServerIdentity.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

using namespace lm;
using namespace lm::server;

namespace {

// A failing QVERIFY here returns only from this helper: the failure is recorded, but the calling
// test continues.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

} // namespace

class ServerIdentityTest : public QObject
{
    Q_OBJECT

private slots:
    void aKeyOfAnotherCertificateIsRefused()
    {
        QTemporaryDir folder;
        const PemPair one = createSelfSignedCertificate(QStringLiteral("one"), 2);
        const PemPair other = createSelfSignedCertificate(QStringLiteral("other"), 2);
        const QString certificateFile = folder.filePath(QStringLiteral("site.crt"));
        const QString keyFile = folder.filePath(QStringLiteral("site.key"));
        writeFile(certificateFile, one.certificate);
        writeFile(keyFile, other.privateKey);
        try {
            // A certificate with another certificate's key must throw DataError with the mismatch
            // text and both paths in native separators.
            siteServerIdentity(certificateFile, keyFile);
            QFAIL("a key of another certificate was accepted");
        } catch (const DataError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("不匹配")), qPrintable(e.message()));
            QVERIFY(e.message().contains(QDir::toNativeSeparators(certificateFile)));
            QVERIFY(e.message().contains(QDir::toNativeSeparators(keyFile)));
        }
        // Once the matching key is written, the pair is accepted and given a fingerprint.
        writeFile(keyFile, one.privateKey);
        QVERIFY(!siteServerIdentity(certificateFile, keyFile).fingerprint.isEmpty());
    }

    void aCertificateNamesItsHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("dnsName");
        QTest::newRow("ascii") << QStringLiteral("shop-1.local") << true;
        QTest::newRow("chinese") << QStringLiteral("财务服务器") << false;
        QTest::newRow("space") << QStringLiteral("front desk") << false;
    }
    void aCertificateNamesItsHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, dnsName);
        const QSslCertificate certificate(createSelfSignedCertificate(host, 2).certificate, QSsl::Pem);
        QVERIFY(!certificate.isNull());
        // The common name is always the host as given. A DNS subject alternative name is added
        // only for the ASCII host name; the Chinese name and the name with a space get none.
        QCOMPARE(certificate.subjectInfo(QSslCertificate::CommonName), QStringList{host});
        const QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
        QCOMPARE(names, dnsName ? QStringList{host} : QStringList{});
    }

    void aCenturyLongCertificateLastsACentury()
    {
        const QSslCertificate certificate(createSelfSignedCertificate(QStringLiteral("LmServer"), 100 * 365).certificate,
                                          QSsl::Pem);
        QVERIFY(!certificate.isNull());
        // The certificate was made a moment before this check, so daysTo may come out one day
        // short, for example 36499 instead of 36500. The check allows that one day.
        const qint64 days = QDateTime::currentDateTimeUtc().daysTo(certificate.expiryDate());
        QVERIFY2(days >= 100 * 365 - 1 && days <= 100 * 365, qPrintable(QString::number(days)));
    }

    void theOwnCertificateIsMadeOnceAndOnlyRead()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Server"));
        try {
            // Reading an identity where none exists throws DataError with the "start the server
            // once first" message and creates no key.
            existingServerIdentity(folder);
            QFAIL("a certificate was made or found where there is none");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("服务器尚未生成证书，请先启动一次服务器"));
        }
        QVERIFY(!QFile::exists(folder + QStringLiteral("/LmServer.key")));

        // The first call creates exactly the certificate and key files, reports created, and sets
        // the same permissions the server test checks.
        const ServerIdentity made = ownServerIdentity(folder);
        QVERIFY(made.created);
        QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("LmServer.crt"), QStringLiteral("LmServer.key")}));
        QCOMPARE(QFile(folder + QStringLiteral("/LmServer.key")).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFile(folder + QStringLiteral("/LmServer.crt")).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

        // A second call only reads the pair: created is false, and the fingerprint is the same
        // when read by either function.
        const ServerIdentity again = ownServerIdentity(folder);
        QVERIFY(!again.created);
        QCOMPARE(again.fingerprint, made.fingerprint);
        QCOMPARE(existingServerIdentity(folder).fingerprint, made.fingerprint);
    }
};

QTEST_GUILESS_MAIN(ServerIdentityTest)
#include "tst_server_identity.moc"
