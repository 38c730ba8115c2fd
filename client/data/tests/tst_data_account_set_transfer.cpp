// Backup to and restore from local files, piece by piece, against an account-set service
// that keeps one set's bytes in memory.
#include "client/data/AccountSetTransfer.h"
#include "client/data/FileWriteFailure.h"

#include "platform/core/Errors.h"
#include "platform/remote/Protocol.h"
#include "platform/testing/ErrorText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace lm;

namespace {

// Serves `stored` as the backup of every set and keeps what a restore uploads; records the
// calls. backupChunk fails when failChunks is set.
class MemoryAccountSets final : public remote::AccountSetService
{
public:
    QByteArray stored;
    QByteArray uploaded;
    remote::AccountSetInfo restored;
    QStringList calls;
    bool failChunks = false;

    QList<remote::AccountSetInfo> listAccountSets() override { return {}; }
    void createAccountSet(const remote::AccountSetInfo &) override {}
    void renameAccountSet(const QString &, const QString &) override {}
    void deleteAccountSet(const QString &) override {}
    qint64 beginBackup(const QString &) override
    {
        calls << QStringLiteral("beginBackup");
        return stored.size();
    }
    QByteArray backupChunk(qint64 offset, int maxBytes) override
    {
        calls << QStringLiteral("backupChunk");
        if (failChunks)
            throw DataError(QStringLiteral("disk I/O error"));
        return stored.mid(offset, maxBytes);
    }
    void endBackup() override { calls << QStringLiteral("endBackup"); }
    void beginRestore(const remote::AccountSetInfo &target) override
    {
        calls << QStringLiteral("beginRestore");
        restored = target;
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

class AccountSetTransferTest : public QObject
{
    Q_OBJECT

private slots:
    void backupAndRestoreThroughFiles()
    {
        MemoryAccountSets service;
        // More than one piece each way.
        service.stored = QByteArray(remote::DefaultChunkBytes + 3, 'x');
        service.stored[0] = '\0';
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("001_20080830_LmData.mdb"));
        client::backupToFile(service, QStringLiteral("001"), file);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), service.stored);
        QCOMPARE(std::exchange(service.calls, {}), (QStringList{"beginBackup", "backupChunk", "backupChunk", "endBackup"}));

        // An existing file is never replaced, and nothing is asked of the server.
        QVERIFY_THROWS_EXCEPTION(DataError, client::backupToFile(service, QStringLiteral("001"), file));
        QCOMPARE(service.calls, QStringList());

        const remote::AccountSetInfo target{QStringLiteral("002"), QStringLiteral("第二"), QString()};
        client::restoreFromFile(service, file, target);
        QCOMPARE(service.calls, (QStringList{"beginRestore", "restoreChunk", "restoreChunk", "finishRestore"}));
        QCOMPARE(service.uploaded, service.stored);
        QVERIFY(service.restored == target);
    }

    void failedBackupStillEndsIt()
    {
        MemoryAccountSets service;
        service.stored = QByteArray(3, 'x');
        service.failChunks = true;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mdb"));
        QVERIFY_THROWS_EXCEPTION(DataError, client::backupToFile(service, QStringLiteral("001"), file));
        QCOMPARE(service.calls, (QStringList{"beginBackup", "backupChunk", "endBackup"}));
        QVERIFY(!QFile::exists(file));
    }

    // A full disk is named as such; /dev/full refuses every write with "no space left".
    void fullDiskIsNamed()
    {
        QFile full(QStringLiteral("/dev/full"));
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(full.write("x"), qint64(-1));
        QCOMPARE(client::writeFailureReason(full), QStringLiteral("磁盘已满"));
    }

    // Any other write failure gives the system's own text: here the process may not write
    // files longer than a few bytes.
    void writeFailureTellsItsCause()
    {
        MemoryAccountSets service;
        service.stored = QByteArray(remote::DefaultChunkBytes, 'x');
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("x.mdb"));
        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 16;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const QString error = testing::errorOf([&] { client::backupToFile(service, QStringLiteral("001"), file); });
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QCOMPARE(error, QStringLiteral("无法写入文件 %1：%2").arg(file, qt_error_string(EFBIG)));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(AccountSetTransferTest)
#include "tst_data_account_set_transfer.moc"
