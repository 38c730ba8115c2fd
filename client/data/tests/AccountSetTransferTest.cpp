// Backup to and restore from local files, piece by piece, against an account-set service
// that keeps one set's bytes in memory.
#include "client/data/AccountSetTransfer.h"

#include "platform/core/Errors.h"
#include "platform/remote/Protocol.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lm;

namespace {

// Serves `stored` as the backup of every set and keeps what a restore uploads; records the
// calls. backupChunk fails when failChunks is set.
class MemoryAccountSets final : public remote::AccountSetService
{
public:
    // The bytes served as every set's backup. beginBackup reports its size, and backupChunk slices
    // it by offset and length.
    QByteArray stored;
    // Everything restoreChunk received since the last beginRestore, in order.
    QByteArray uploaded;
    remote::AccountSetInfo restored;
    // Names of the backup and restore calls in the order they came. The methods with empty bodies
    // record nothing, so only the transfer's own calls appear.
    QStringList calls;
    bool failChunks = false;

    QList<remote::AccountSetInfo> listAccountSets() override { return {}; }
    void createAccountSet(const remote::AccountSetInfo &) override {}
    void renameAccountSet(const QString &, const QString &) override {}
    void deleteAccountSet(const QString &) override {}
    // The size returned here is what tells the caller how many bytes to read.
    qint64 beginBackup(const QString &) override
    {
        calls << QStringLiteral("beginBackup");
        return stored.size();
    }
    // mid returns fewer than maxBytes at the end. With DefaultChunkBytes + 3 stored bytes, the
    // second call therefore gets 3.
    QByteArray backupChunk(qint64 offset, int maxBytes) override
    {
        calls << QStringLiteral("backupChunk");
        // The throw comes before any bytes are returned, so the file under test receives nothing
        // from the service.
        if (failChunks)
            throw DataError(QStringLiteral("disk I/O error"));
        return stored.mid(offset, maxBytes);
    }
    void endBackup() override { calls << QStringLiteral("endBackup"); }
    void beginRestore(const remote::AccountSetInfo &target) override
    {
        calls << QStringLiteral("beginRestore");
        restored = target;
        // Cleared so that a second restore on the same object starts from nothing.
        uploaded.clear();
    }
    void restoreChunk(const QByteArray &bytes) override
    {
        calls << QStringLiteral("restoreChunk");
        uploaded += bytes;
    }
    void finishRestore() override { calls << QStringLiteral("finishRestore"); }
    void authorizeAdministrator(const QString &) override {}
};

} // namespace

// Each test builds its own MemoryAccountSets, so recorded calls never carry from one test to the
// next.
class AccountSetTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestoreThroughFiles()
    {
        MemoryAccountSets service;
        // More than one piece each way.
        service.stored = QByteArray(remote::DefaultChunkBytes + 3, 'x');
        // A zero first byte shows the file is copied as raw bytes and not cut short at a null.
        service.stored[0] = '\0';
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("001_20080830_LmData.mdb"));
        client::backupToFile(service, QStringLiteral("001"), file);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), service.stored);
        // std::exchange returns the recorded calls and empties the list, so the next check sees
        // only the calls made by the refused backup.
        QCOMPARE(std::exchange(service.calls, {}), (QStringList{"beginBackup", "backupChunk", "backupChunk", "endBackup"}));

        // An existing file is never replaced, and nothing is asked of the server.
        QVERIFY_THROWS_EXCEPTION(DataError, client::backupToFile(service, QStringLiteral("001"), file));
        QCOMPARE(service.calls, QStringList());

        const remote::AccountSetInfo target{QStringLiteral("002"), QStringLiteral("第二"), QString()};
        client::restoreFromFile(service, file, target);
        // The file of DefaultChunkBytes + 3 bytes goes up in two pieces, matching the two reads of
        // the backup.
        QCOMPARE(service.calls, (QStringList{"beginRestore", "restoreChunk", "restoreChunk", "finishRestore"}));
        QCOMPARE(service.uploaded, service.stored);
        // The target passed to restoreFromFile must reach beginRestore as given.
        QVERIFY(service.restored == target);
    }

    // A chunk that fails still leads to endBackup, and the target file is left absent rather than
    // partly written.
    void failedBackupStillEndsIt()
    {
        MemoryAccountSets service;
        service.stored = QByteArray(3, 'x');
        service.failChunks = true;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mdb"));
        QVERIFY_THROWS_EXCEPTION(DataError, client::backupToFile(service, QStringLiteral("001"), file));
        // Only one backupChunk appears because the first one throws.
        QCOMPARE(service.calls, (QStringList{"beginBackup", "backupChunk", "endBackup"}));
        QVERIFY(!QFile::exists(file));
    }
};

// Runs the test object with a core application and no GUI.
QTEST_GUILESS_MAIN(AccountSetTransferTest)
#include "AccountSetTransferTest.moc"
