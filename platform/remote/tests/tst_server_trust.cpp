// The client's trust in servers by fingerprint: how fingerprints are read, and what the store
// says of a server seen before, a new one, a changed one and a pinned one.
#include "platform/remote/Fingerprint.h"
#include "platform/remote/ServerTrust.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace lm::remote;

namespace {

// Both fingerprints are in the form normalizedFingerprint returns (the first data row maps First
// to itself). They differ only in the first and last group, so a check can tell them apart.
const QString First = QStringLiteral("0123:4567:89AB:CDEF:0123:4567:89AB:CDEF:0123:4567:89AB:CDEF:0123:4567:89AB:CDEF");
const QString Second = QStringLiteral("FFFF:4567:89AB:CDEF:0123:4567:89AB:CDEF:0123:4567:89AB:CDEF:0123:4567:89AB:0000");

// Gives an empty string when the file cannot be opened, so a content comparison then fails instead
// of the test breaking off.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class ServerTrustTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a typed spelling with what it must be read as: First, or an empty string when
    // the text is not a fingerprint. First has 16 groups of four, so 64 hex digits.
    void fingerprintsAreReadInAnyCommonSpelling_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("read");
        QTest::newRow("as shown") << First << First;
        // The same 64 digits, lower case and run together, must still be read as First.
        QTest::newRow("lower case, no separators") << First.toLower().remove(QLatin1Char(':')) << First;
        QTest::newRow("pairs with colons") << QStringLiteral("01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:"
                                                             "01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef")
                                           << First;
        QTest::newRow("groups with spaces") << QString(First).replace(QLatin1Char(':'), QLatin1Char(' ')) << First;
        // Dropping the last character leaves 63 digits, which must be rejected rather than padded.
        QTest::newRow("one digit short") << First.chopped(1) << QString();
        QTest::newRow("not hex") << QString(First).replace(0, 1, QStringLiteral("G")) << QString();
        // A full-width digit is a digit to Unicode but is not an ASCII hex digit, so the whole
        // text must be rejected.
        QTest::newRow("full-width digit") << QString(First).replace(0, 1, QStringLiteral("０")) << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void fingerprintsAreReadInAnyCommonSpelling()
    {
        QFETCH(QString, typed);
        QFETCH(QString, read);
        QCOMPARE(normalizedFingerprint(typed), read);
    }

    // Host names are compared without regard to case ("Server" is recorded, "server" is checked),
    // while the port is part of the key. The file's existing lines are kept, and a new entry is
    // appended under the lower-case name.
    void theStoreKnowsWhatItRecorded()
    {
        QTemporaryDir folder;
        const QString store = folder.filePath(QStringLiteral("sub/KnownServers.txt"));
        {
            // The subfolder is made beforehand, so this test does not depend on the store creating
            // folders.
            QDir().mkpath(folder.filePath(QStringLiteral("sub")));
            QFile file(store);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("# kept by hand\nother:2110 " + Second.toLatin1() + "\n");
        }
        ServerTrust trust(store);
        // Only other:2110 is in the file, so this server is not known yet.
        QCOMPARE(trust.check(QStringLiteral("Server:2110"), First), ServerTrust::Verdict::Unknown);
        trust.record(QStringLiteral("Server:2110"), First);
        // Another reader of the same file, as the next start of the program is.
        const ServerTrust again(store);
        // A second instance reads what the first one wrote. A different fingerprint for a known
        // server is Changed, and a different port is Unknown.
        QCOMPARE(again.check(QStringLiteral("server:2110"), First), ServerTrust::Verdict::Trusted);
        QCOMPARE(again.check(QStringLiteral("server:2110"), Second), ServerTrust::Verdict::Changed);
        QCOMPARE(again.check(QStringLiteral("server:2111"), First), ServerTrust::Verdict::Unknown);
        QCOMPARE(again.check(QStringLiteral("other:2110"), Second), ServerTrust::Verdict::Trusted);
        // The hand-written comment and the earlier line stay in place and in order. The new entry
        // comes last, with the name in lower case.
        QCOMPARE(readAll(store), QStringLiteral("# kept by hand\nother:2110 %1\nserver:2110 %2\n").arg(Second, First));

        // The warning must show both the recorded and the offered fingerprint, and the store's
        // path in native separators, so that the user can find the line.
        const QString message = again.changedMessage(QStringLiteral("server:2110"), Second);
        QVERIFY2(message.contains(First) && message.contains(Second), qPrintable(message));
        QVERIFY2(message.contains(QDir::toNativeSeparators(store)), qPrintable(message));

        // A new fingerprint accepted replaces the old line.
        trust.record(QStringLiteral("server:2110"), Second);
        // Recording a known server again rewrites its line in place rather than adding a second
        // line.
        QCOMPARE(readAll(store), QStringLiteral("# kept by hand\nother:2110 %1\nserver:2110 %1\n").arg(Second));
    }

    // Once a fingerprint is pinned, records no longer matter. The recorded First becomes Changed,
    // and even a never-seen server is Changed rather than Unknown when its fingerprint is not the
    // pinned one.
    void aPinnedFingerprintDecidesAlone()
    {
        ServerTrust trust;
        trust.record(QStringLiteral("server:2110"), First);
        trust.pin(Second);
        QCOMPARE(trust.check(QStringLiteral("server:2110"), Second), ServerTrust::Verdict::Trusted);
        QCOMPARE(trust.check(QStringLiteral("server:2110"), First), ServerTrust::Verdict::Changed);
        QCOMPARE(trust.check(QStringLiteral("new:2110"), First), ServerTrust::Verdict::Changed);
        const QString message = trust.changedMessage(QStringLiteral("new:2110"), First);
        QVERIFY2(message.contains(First) && message.contains(Second), qPrintable(message));
    }

    // With a question callback, confirmFirstUse passes it the server and the fingerprint and
    // returns its answer (false here). Without one, first use is accepted without asking.
    void firstUseAsksWhenAQuestionIsGiven()
    {
        QStringList asked;
        // No store path is given here; only the question matters.
        const ServerTrust asking({}, [&](const QString &server, const QString &fingerprint) {
            asked << server + QLatin1Char(' ') + fingerprint;
            return false;
        });
        QVERIFY(asking.asksAtFirstUse());
        QVERIFY(!asking.confirmFirstUse(QStringLiteral("server:2110"), First));
        QCOMPARE(asked, QStringList{QStringLiteral("server:2110 ") + First});
        const ServerTrust silent;
        QVERIFY(!silent.asksAtFirstUse());
        QVERIFY(silent.confirmFirstUse(QStringLiteral("server:2110"), First));
    }
};

// Runs the test class with a core application only, as nothing here needs widgets.
QTEST_GUILESS_MAIN(ServerTrustTest)
#include "tst_server_trust.moc"
