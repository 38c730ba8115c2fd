/*
 * Tests createInstallRoot on a new temporary root for each test. init builds the root once; each
 * test then changes its files through SQLite connections of its own and runs the builder again, to
 * see what it keeps, rebuilds or leaves alone. The helpers open a new connection on each call, so
 * each read or write is closed before the builder runs. The last test runs the lmmkroot program
 * itself and checks its exit codes.
 */
#include "schema/SchemaBuilder.h"
#include "server/engine/SqlEngine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lm;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file never matches non-empty
// expected content.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// First column of the first row, or a null QVariant when the query returns no rows.
QVariant scalar(const QString &path, const QString &sql)
{
    const RowSet result = openSqlite(path)->query(sql);
    return result.rows.isEmpty() ? QVariant() : result.rows[0].value(0);
}

void execute(const QString &path, const QString &sql)
{
    openSqlite(path)->execute(sql);
}

} // namespace

class InstallRootTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void freshRootHasEverything();
    void secondRunKeepsUserData();
    void templateRebuiltWhenOutOfDate_data();
    void templateRebuiltWhenOutOfDate();
    void deletedDemoAccountSetStaysDeleted();
    void demoScriptOnlyBeforeFirstStart();
    void commandLine();

private:
    QString path(const char *relative) const { return m_root->filePath(QLatin1String(relative)); }

    // Replaced in init, so each test gets a new directory; releasing the previous QTemporaryDir
    // removes the old one.
    std::unique_ptr<QTemporaryDir> m_root;
};

// QtTest runs this before every test slot, so each test starts from a root that has been built
// exactly once.
void InstallRootTest::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    schema::createInstallRoot(m_root->path());
}

void InstallRootTest::freshRootHasEverything()
{
    for (const char *file : {"Server/data/LmData.mdb", "Server/data/LmSys.mdb", "Server/data/001/LmData.mdb"}) {
        QCOMPARE(openSqlite(path(file))->integrityCheck(), QStringLiteral("ok"));
        // The group and other read and write bits must all be clear on each of the three
        // databases.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther;
        QVERIFY2(!(QFile::permissions(path(file)) & others), file);
    }
    const RowSet accounts = openSqlite(path("Server/data/LmSys.mdb"))
                                ->query(QStringLiteral("select CompanyCode, AccountNo, AccountName from Act_LMSys"));
    QCOMPARE(accounts.rows.size(), 1);
    QCOMPARE(accounts.rows[0][0].toString(), QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E"));
    QCOMPARE(accounts.rows[0][1].toString(), QStringLiteral("001"));
    QCOMPARE(accounts.rows[0][2].toString(), QStringLiteral("演示帐套"));
    // The demo account set is the template as it stands, ready for the first login.
    QCOMPARE(scalar(path("Server/data/001/LmData.mdb"), QStringLiteral("PRAGMA user_version")).toInt(),
             schema::templateVersion());
    QCOMPARE(scalar(path("Server/data/001/LmData.mdb"), QStringLiteral("select count(*) from AppUser where uCode = 'sys'"))
                 .toInt(),
             1);
    QCOMPARE(fileBytes(path("Client/demo.txt")), schema::demoScript().toUtf8());
    // Nothing half-built is left behind.
    QCOMPARE(QDir(path("Server/data")).entryList(QDir::Files), QStringList({"LmData.mdb", "LmSys.mdb"}));
}

void InstallRootTest::secondRunKeepsUserData()
{
    // These three rows mark the demo set, the directory and the template. After the second run all
    // three must still be there; the template keeps its row because its user_version still
    // matches.
    execute(path("Server/data/001/LmData.mdb"), QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
    execute(path("Server/data/LmSys.mdb"), QStringLiteral("insert into Act_LMSys (AccountNo, AccountName) values ('002', 'b')"));
    execute(path("Server/data/LmData.mdb"), QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));

    schema::createInstallRoot(m_root->path());

    QCOMPARE(scalar(path("Server/data/001/LmData.mdb"), QStringLiteral("select MC from DQ")).toString(),
             QStringLiteral("华东"));
    QCOMPARE(scalar(path("Server/data/LmSys.mdb"), QStringLiteral("select count(*) from Act_LMSys")).toInt(), 2);
    // A template of the current schema is left as it is.
    QCOMPARE(scalar(path("Server/data/LmData.mdb"), QStringLiteral("select MC from DQ")).toString(),
             QStringLiteral("华北"));
}

void InstallRootTest::templateRebuiltWhenOutOfDate_data()
{
    QTest::addColumn<QByteArray>("oldTemplate");
    // The empty row picks the branch that restamps a working template and adds a row to it. The
    // other row overwrites the file with bytes that are not a database, which templateIsCurrent
    // treats as out of date.
    QTest::newRow("other schema") << QByteArray();
    QTest::newRow("damaged file") << QByteArray("not a database");
}

void InstallRootTest::templateRebuiltWhenOutOfDate()
{
    QFETCH(QByteArray, oldTemplate);
    const QString templatePath = path("Server/data/LmData.mdb");
    if (oldTemplate.isEmpty()) {
        // Stamps user_version 7 and adds a DQ row, so that a rebuild shows up as a template with
        // no DQ rows.
        execute(templatePath, QStringLiteral("PRAGMA user_version = 7"));
        execute(templatePath, QStringLiteral("insert into DQ (ID, MC) values (1, '华北')"));
    } else {
        QFile file(templatePath);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(oldTemplate);
    }
    execute(path("Server/data/001/LmData.mdb"), QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));

    schema::createInstallRoot(m_root->path());

    QCOMPARE(openSqlite(templatePath)->integrityCheck(), QStringLiteral("ok"));
    QCOMPARE(scalar(templatePath, QStringLiteral("PRAGMA user_version")).toInt(), schema::templateVersion());
    // No rows means the template was rebuilt from the script and not kept.
    QCOMPARE(scalar(templatePath, QStringLiteral("select count(*) from DQ")).toInt(), 0);
    // The demo set's row must survive, because rebuilding the template never touches the copies
    // already made from it.
    QCOMPARE(scalar(path("Server/data/001/LmData.mdb"), QStringLiteral("select MC from DQ")).toString(),
             QStringLiteral("华东"));
}

// Once the directory exists its account sets are the user's: a deleted demo stays deleted.
void InstallRootTest::deletedDemoAccountSetStaysDeleted()
{
    // Deletes the set's folder and its directory row but keeps LmSys.mdb. The existing directory
    // tells the builder that the install is complete, so the demo is not made again.
    QVERIFY(QDir(path("Server/data/001")).removeRecursively());
    execute(path("Server/data/LmSys.mdb"), QStringLiteral("delete from Act_LMSys"));

    schema::createInstallRoot(m_root->path());

    QVERIFY(!QFile::exists(path("Server/data/001")));
    QCOMPARE(scalar(path("Server/data/LmSys.mdb"), QStringLiteral("select count(*) from Act_LMSys")).toInt(), 0);
}

// The client deletes demo.txt after running it once and marks its first start with System/.
void InstallRootTest::demoScriptOnlyBeforeFirstStart()
{
    // Client/System marks the client's first start; while it exists, demo.txt must not be written
    // again.
    QVERIFY(QDir().mkpath(path("Client/System")));
    QVERIFY(QFile::remove(path("Client/demo.txt")));

    schema::createInstallRoot(m_root->path());

    QVERIFY(!QFile::exists(path("Client/demo.txt")));
}

void InstallRootTest::commandLine()
{
    // LM_BUILD_DIR must point at the build tree that holds bin/lmmkroot.
    const QString program = qEnvironmentVariable("LM_BUILD_DIR") + QStringLiteral("/bin/lmmkroot");
    QTemporaryDir other;
    QProcess process;
    process.start(program, {QStringLiteral("--root"), other.path()});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(openSqlite(other.filePath(QStringLiteral("Server/data/001/LmData.mdb")))->integrityCheck(),
             QStringLiteral("ok"));

    // Without --root the program exits with 2, which keeps a usage error apart from a DataError
    // (exit code 1).
    process.start(program, {});
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 2);
}

QTEST_GUILESS_MAIN(InstallRootTest)
#include "tst_install_root.moc"
