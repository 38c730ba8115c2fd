// A real LmServer whose files are damaged, deleted, truncated, made read-only or left behind
// by a kill: it never reports success for books that are gone or damaged, and it writes each
// refusal to its log.

#include "platform/remote/RemoteClient.h"
#include "platform/testing/ErrorText.h"
#include "server/app/testing/ServerProcess.h"
#include "server/app/tests/E2eClient.h"
#include "server/engine/SqlEngine.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace lm;
using namespace lm::remote;
using namespace lm::testing;

namespace {

// Overwrites the first page of table's tree in the database at path with bytes no page holds:
// the file still opens, and reading that table or checking the file finds the damage.
void damageTable(const QString &path, const QString &table)
{
    // The connection lives only in the inner block, so it is closed before the file is opened for
    // raw writes below.
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        const std::unique_ptr<SqlConnection> db = openSqlite(path);
        // Everything written back into the file, so that no journal holds a sound copy.
        db->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // rootpage is the 1-based page number where the table's tree starts. If no row matches,
        // value(0).value(0) gives 0, and the QVERIFY below then fails.
        page = db->query(QStringLiteral("select rootpage from sqlite_master where name = ?"), {table})
                   .rows.value(0).value(0).toLongLong();
        pageSize = db->query(QStringLiteral("PRAGMA page_size")).rows.value(0).value(0).toLongLong();
    }
    // Page 1 holds the file header and schema and must stay readable. This check also stops a
    // missing table, which reads as 0.
    QVERIFY(page > 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // For example, page 3 with 4096-byte pages starts at byte (3 - 1) * 4096 = 8192.
    QVERIFY(file.seek((page - 1) * pageSize));
    // A whole page of 0xAB bytes, and the write must report every byte written.
    QCOMPARE(file.write(QByteArray(pageSize, char(0xAB))), pageSize);
}

QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden is included so that dot-named files count too. Paths are returned relative to folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

// %1 takes the row ID, and each insert uses a different one.
const QString kInsert = QStringLiteral("insert into DQ (ID, MC) values (%1, '华东')");

} // namespace

class LmServerFaultsTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServerProcess> m_server;
    quint16 port() const { return m_server->port(); }
    // Paths under the data folder of the server's root.
    QString dataPath(const QString &relative) const { return m_server->root() + QStringLiteral("/Server/data/") + relative; }
    // Each call opens its own connection. The new set is named after its code with " 帐套" appended.
    void createSet(const QString &code) { connectedClient(port())->createAccountSet({code, code + QStringLiteral(" 帐套"), QString()}); }

private slots:
    void initTestCase()
    {
        m_server = std::make_unique<ServerProcess>();
        QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    }
    void cleanupTestCase()
    {
        QVERIFY(m_server->stop());
    }

    void backupOfADamagedSetIsRefused()
    {
        if (booksOnPostgres())
            QSKIP("the damage is done to an SQLite file");
        createSet(QStringLiteral("dmg"));
        damageTable(dataPath(QStringLiteral("dmg/LmData.mdb")), QStringLiteral("ZH"));
        const QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("dmg.mdb"));
        const ToolRun run = lmsql(port(), {"--account", "dmg", "--backup", "dmg", target});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(QStringLiteral("备份数据出错！\n帐套数据库已损坏：")), qPrintable(run.err));
        QVERIFY(!QFileInfo::exists(target));
        // A refused backup must leave nothing behind in the working folder.
        QCOMPARE(filesBelow(dataPath(QStringLiteral(".work"))), QStringList());
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("出错：beginBackup，来自 127.0.0.1，帐套 dmg，用户 SYS：备份数据出错！")));
    }

    void createFromABadTemplateIsRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("cause");
        QTest::newRow("damaged page") << "page" << "模板数据库已损坏：";
        QTest::newRow("empty file") << "empty" << "模板数据库已损坏：缺少表 AppUser、AppMenu";
    }
    void createFromABadTemplateIsRefused()
    {
        if (booksOnPostgres())
            QSKIP("PostgreSQL account sets are made from a template database");
        QFETCH(QString, damage);
        QFETCH(QString, cause);
        const QString templateFile = dataPath(QStringLiteral("LmData.mdb"));
        const QString kept = dataPath(QStringLiteral("kept-template"));
        // A copy of the sound template is kept, so it can be put back after the damage.
        QVERIFY(QFile::copy(templateFile, kept));
        if (damage == QLatin1String("page"))
            damageTable(templateFile, QStringLiteral("ZH"));
        else
            QVERIFY(QFile::resize(templateFile, 0));

        const auto client = connectedClient(port());
        const QString error = errorOf([&] { client->createAccountSet({QStringLiteral("new"), QStringLiteral("新"), QString()}); });
        // The template is restored before the checks below, so a failing check cannot leave later
        // tests on this shared server with a damaged template.
        QVERIFY(QFile::remove(templateFile));
        QVERIFY(QFile::rename(kept, templateFile));
        QVERIFY2(error.startsWith(QStringLiteral("新建帐套出错！\n") + cause), qPrintable(error));
        // No folder for the refused set may remain in the data folder.
        QVERIFY(!QFileInfo::exists(dataPath(QStringLiteral("new"))));
        for (const AccountSetInfo &set : client->listAccountSets())
            QVERIFY(set.code != QLatin1String("new"));
    }

    void writesIntoALostFileAreRefused_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("then");   // what the session says at the next write
        const QString moved = QStringLiteral("帐套数据库文件已被移动或删除");
        QTest::newRow("deleted") << "delete" << moved << "帐套<lost-delete>的数据库不存在";
        QTest::newRow("moved") << "move" << moved << "帐套<lost-move>的数据库不存在";
        const QString truncated = QStringLiteral("帐套数据库文件已损坏：文件被截短");
        QTest::newRow("truncated") << "truncate" << truncated << truncated;
    }
    void writesIntoALostFileAreRefused()
    {
        if (booksOnPostgres())
            QSKIP("the loss is of an SQLite file");
        QFETCH(QString, loss);
        QFETCH(QString, message);
        QFETCH(QString, then);
        // The code differs per data row, so the rows do not collide on the shared server.
        const QString code = QStringLiteral("lost-") + loss;
        createSet(code);
        const QString database = dataPath(code + QStringLiteral("/LmData.mdb"));
        const auto client = loggedInClient(port(), code);
        // A first insert that succeeds makes the session open and use the file before it is lost.
        QCOMPARE(client->execute(executeOf(kInsert.arg(701))), 1);

        if (loss == QLatin1String("delete"))
            QVERIFY(QFile::remove(database));
        else if (loss == QLatin1String("move"))
            QVERIFY(QFile::rename(database, database + QStringLiteral(".moved")));
        else
            QVERIFY(QFile::resize(database, QFileInfo(database).size() / 2));

        // The first write after the loss reports the loss. For a deleted or moved file, the
        // session then reports the database as missing, while truncation repeats the same message.
        QCOMPARE(errorOf([&] { client->execute(executeOf(kInsert.arg(702))); }), message);
        BatchStep step;
        step.kind = BatchStep::Execute;
        step.execute = executeOf(kInsert.arg(703));
        QCOMPARE(errorOf([&] { client->batch({step}); }), then);
        // The refusal is logged with the operation, the address, the set and the user.
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("出错：execute，来自 127.0.0.1，帐套 %1，用户 SYS：%2").arg(code, message)));
    }

    void zeroByteDatabaseIsNoAccountSet()
    {
        if (booksOnPostgres())
            QSKIP("the damage is done to an SQLite file");
        createSet(QStringLiteral("zero"));
        QVERIFY(QFile::resize(dataPath(QStringLiteral("zero/LmData.mdb")), 0));
        const auto client = connectedClient(port());
        // Selecting the set still succeeds; the empty file is only found out at login.
        QCOMPARE(connectAct(*client, QStringLiteral("zero")).toInt(), 0);
        QCOMPARE(errorOf([&] { client->login(QStringLiteral("SYS"), QString()); }),
                 QStringLiteral("帐套<zero>的数据库不是帐套数据库（缺少表 AppUser、AppMenu、CompanyInfo、MaxBillNo、TableColumns）"));
    }

    void writeWorksOnceThePermissionIsBack()
    {
        if (booksOnPostgres())
            QSKIP("the permission is of an SQLite file");
        // The root user ignores file permissions, so this test cannot make the write fail there.
        if (geteuid() == 0)
            QSKIP("runs as root, whom file permissions do not stop; the reopening after a failed write is "
                  "tested in tst_session (writeAfterAFileFailureReopens)");
        createSet(QStringLiteral("ro"));
        const QString database = dataPath(QStringLiteral("ro/LmData.mdb"));
        // The set in use before: its journal files are there.
        QCOMPARE(loggedInClient(port(), QStringLiteral("ro"))->execute(executeOf(kInsert.arg(711))), 1);
        // The original permissions are kept so they can be put back.
        const QFileDevice::Permissions writable = QFile::permissions(database);
        QVERIFY(QFile::setPermissions(database, QFileDevice::ReadOwner));
        // A new session logs in after the file is made read-only.
        const auto client = loggedInClient(port(), QStringLiteral("ro"));
        const QString error = errorOf([&] { client->execute(executeOf(kInsert.arg(712))); });
        // The permissions are restored before the checks, so the file is writable again whatever
        // they find.
        QVERIFY(QFile::setPermissions(database, writable));
        QVERIFY2(error.startsWith(QStringLiteral("数据库只能读，不能写入")), qPrintable(error));
        // The same session writes again once the permission is back.
        QCOMPARE(client->execute(executeOf(kInsert.arg(713))), 1);
    }

    void operationsAndLoginsAreLogged()
    {
        createSet(QStringLiteral("logged"));
        const auto client = loggedInClient(port(), QStringLiteral("logged"));
        client->renameAccountSet(QStringLiteral("logged"), QStringLiteral("改名"));
        // The creation, the login and the rename each produce their own log line.
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("帐套操作：新建帐套 logged（logged 帐套），来自 127.0.0.1")));
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("登录：帐套 logged，用户 SYS，来自 127.0.0.1")));
        QTRY_VERIFY(m_server->output().contains(QStringLiteral("帐套操作：帐套 logged 改名为 改名，来自 127.0.0.1")));
    }

    void aKilledServersTransfersGoAtTheNextStart()
    {
        // A server of its own, separate from m_server, since this one is killed.
        ServerProcess first;
        QVERIFY2(first.start(), qPrintable(first.errorString()));
        const QString data = first.root() + QStringLiteral("/Server/data");
        QFile templateFile(data + QStringLiteral("/LmData.mdb"));
        QVERIFY(templateFile.open(QIODevice::ReadOnly));
        const auto restoring = connectedClient(first.port());
        restoring->beginRestore({QStringLiteral("002"), QStringLiteral("恢复"), QString()});
        // Only the first 64 KiB of the template is sent, leaving the restore unfinished.
        restoring->restoreChunk(templateFile.read(64 * 1024));
        const auto backingUp = loggedInClient(first.port());
        // The backup is started but never finished, so its working file stays behind.
        QVERIFY(backingUp->beginBackup(QStringLiteral("001")) > 0);
        // What a version before the working folder left in the data folder.
        QFile old(data + QStringLiteral("/.restore-AbC123.mdb"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();

        // kill ends the process without a clean shutdown, so the working files are left in place.
        first.process().kill();
        QVERIFY(first.process().waitForFinished(10000));
        const QStringList left = filesBelow(data + QStringLiteral("/.work"));
        // Exactly one working database file for each unfinished transfer.
        QCOMPARE(left.filter(QRegularExpression(QStringLiteral("^restore-\\w+/LmData\\.mdb$"))).size(), 1);
        QCOMPARE(left.filter(QRegularExpression(QStringLiteral("^backup-\\w+/LmData\\.mdb$"))).size(), 1);

        ServerProcess second(first.root(), first.runtimeDir());
        QVERIFY2(second.start(), qPrintable(second.errorString()));
        // The next start on the same root clears the working folder and removes the old file in
        // the data folder.
        QCOMPARE(filesBelow(data + QStringLiteral("/.work")), QStringList());
        QVERIFY(!old.exists());
        // The unfinished restore added no account set.
        QCOMPARE(connectedClient(second.port())->listAccountSets().size(), 1);
        QVERIFY(second.stop());
    }
};

QTEST_GUILESS_MAIN(LmServerFaultsTest)
#include "tst_lmserver_faults.moc"
