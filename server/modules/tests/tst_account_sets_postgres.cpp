// Account sets kept on PostgreSQL, through the server's own operations: create, list, open,
// delete (refused while another server has the set open), and portable backups moving between
// PostgreSQL and SQLite. Runs on the cluster LM_TEST_PG names; skipped without one.

#include "ModuleTestSupport.h"

#include "schema/PostgresInstall.h"
#include "server/engine/PostgresEngine.h"
#include "server/engine/PostgresSchema.h"
#include "server/modules/AccountSetMessages.h"

#include <QCryptographicHash>
#include <QFile>

using namespace lm;
using namespace lm::remote;
using namespace lm::server;
using namespace lm::server::testing;

namespace {

// Counts DQ's rows through the free provider pTmp. The tests use it to show that a session can
// still read its set; value(0).value(0) gives 0 if no row comes back.
int regions(ServedSession &session)
{
    return fetch(session, QStringLiteral("pTmp"), QStringLiteral("select count(*) from DQ")).rows.value(0).value(0).toInt();
}

// Asks a fresh session for the directory's sets and keeps only the codes, in the order
// listAccountSets returns them; callers compare against lists in that order.
QStringList listedCodes(ServerContext &context)
{
    QStringList codes;
    for (const AccountSetInfo &info : context.newSession()->accountSets().listAccountSets())
        codes << info.code;
    return codes;
}

// Puts a type letter before each value, so values that print alike but differ in type (integer 1
// and text "1") give different digests. Doubles keep 17 significant digits so that equal reals
// print alike, blobs are written as hex, and null has a word of its own.
QString valueText(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return QStringLiteral("i") + QString::number(value.toLongLong());
    case QMetaType::Double:
        return QStringLiteral("r") + QString::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("b") + QString::fromLatin1(value.toByteArray().toHex());
    default:
        return QStringLiteral("t") + value.toString();
    }
}

// "<table> <rows> <sha-256>" for every table of db: the same books on either engine give the
// same lines. Rows are compared as sets (the engines order text differently).
QStringList tableDigests(SqlConnection &db)
{
    QStringList lines;
    // tableNames also returns SQLite's own sqlite_ tables; skipping them keeps the two engines'
    // lists equal.
    for (const QString &table : db.tableNames()) {
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        QStringList columns;
        // Column names are lower-cased and sorted, so both engines select the columns in the same
        // order whatever their case or declared order.
        for (const ColumnInfo &column : db.tableColumns(table))
            columns << column.name.toLower();
        columns.sort();
        QStringList rows;
        for (const Row &row : db.query(QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table)).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << valueText(value);
            // Values are joined with one control character and rows with another, so neighbouring
            // values or rows cannot run together into the same text.
            rows << values.join(QChar(0x1f));
        }
        // Sorting compares rows as sets: the 'Ａ01' and 'a01' rows inserted by
        // backupsMoveBetweenEngines come back in a different order on each engine.
        rows.sort();
        const QByteArray digest = QCryptographicHash::hash(rows.join(QChar(0x1e)).toUtf8(), QCryptographicHash::Sha256);
        lines << QStringLiteral("%1 %2 %3").arg(table.toLower()).arg(rows.size()).arg(QString::fromLatin1(digest.toHex()));
    }
    // Sorting the lines makes the result independent of the order in which tableNames lists the
    // tables.
    lines.sort();
    return lines;
}

// Opens the set through the context's own databases, so the digest reads exactly what that server
// stores under the code.
QStringList tableDigests(ServerContext &context, const QString &code)
{
    return tableDigests(*context.databases().openAccountSet(code));
}

} // namespace

// One server, m_server, is shared by every test, and QtTest runs the slots in declaration order.
// accountSetsLiveInDatabasesOfTheirOwn expects "001" to be the only listed set, so it must stay
// first; later tests create sets under codes of their own.
class PostgresAccountSetsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void accountSetsLiveInDatabasesOfTheirOwn();
    void deleteRefusedWhileAnotherServerHasTheSetOpen();
    void backupsMoveBetweenEngines();
    void failedRestoreLeavesNothing();
    void deleteNotCommittedKeepsTheSet();
    void startTidiesWhatAStoppedServerLeft();

private:
    // The databases of the test's installation, by name.
    QStringList installationDatabases();
    // Name of the cluster database that holds a set of this installation. The tests pass codes in
    // lower case, for example "pg1" for the set created as "Pg1".
    QString databaseOf(const QString &code) { return schema::postgresAccountSetDatabase(m_directory, code); }
    // Another server over the same cluster and installation.
    std::unique_ptr<ServerContext> newServer()
    {
        // Each call builds a separate ServerContext with its own PostgresDatabases over the same
        // root, connection and installation, so it acts as another server: its sessions hold their
        // own connections to the set's database.
        return std::make_unique<ServerContext>(m_root.path(), ServerLimits{},
                                               std::make_unique<PostgresDatabases>(m_root.path(), m_connection, m_directory));
    }

    // Connection string taken from LM_TEST_PG.
    QString m_connection;
    // Installation name made from the process id, so runs on the same cluster at the same time do
    // not share databases.
    QString m_directory;
    // Install root on disk that both servers are given.
    QTemporaryDir m_root;
    std::unique_ptr<ServerContext> m_server;
};

void PostgresAccountSetsTest::initTestCase()
{
    m_connection = qEnvironmentVariable("LM_TEST_PG");
    if (m_connection.isEmpty())
        QSKIP("LM_TEST_PG is not set: no PostgreSQL cluster to test on");
    m_directory = QStringLiteral("t_sets_%1").arg(QCoreApplication::applicationPid());
    // Drops any installation of the same name first; one can be left over from an earlier run that
    // had the same process id.
    lm::testing::dropPostgresInstallation(m_connection, m_directory);
    lm::schema::createInstallRoot(m_root.path());
    lm::schema::createPostgresInstallation(m_connection, m_directory);
    // Built only once the installation exists; every test uses this server.
    m_server = newServer();
}

void PostgresAccountSetsTest::cleanupTestCase()
{
    // The server and its connections are released before the installation's databases are dropped.
    m_server.reset();
    // m_directory stays empty when initTestCase skipped, so there is then nothing to drop.
    if (!m_directory.isEmpty())
        lm::testing::dropPostgresInstallation(m_connection, m_directory);
}

QStringList PostgresAccountSetsTest::installationDatabases()
{
    // Connects to the cluster's "postgres" database, because pg_database lists every database in
    // the cluster.
    const std::unique_ptr<SqlConnection> cluster = openPostgres({m_connection, QStringLiteral("postgres"), QString()});
    QStringList names;
    const QString prefix = m_directory + QLatin1Char('_');
    for (const Row &row : cluster->query(QStringLiteral("select datname from pg_database")).rows) {
        const QString name = row.value(0).toString();
        // Keeps the installation's own database and every database named with its prefix plus '_'.
        // Sorting makes before-and-after lists comparable whatever order the catalogue returns.
        if (name == m_directory || name.startsWith(prefix))
            names << name;
    }
    names.sort();
    return names;
}

void PostgresAccountSetsTest::accountSetsLiveInDatabasesOfTheirOwn()
{
    // A fresh installation lists only the demo set "001", and its database exists.
    QCOMPARE(listedCodes(*m_server), QStringList{QStringLiteral("001")});
    QVERIFY(installationDatabases().contains(databaseOf(QStringLiteral("001"))));

    m_server->newSession()->accountSets().createAccountSet({QStringLiteral("Pg1"), QStringLiteral("新帐套"), QString()});
    // The new set is listed with the code exactly as it was given.
    QCOMPARE(listedCodes(*m_server), (QStringList{QStringLiteral("001"), QStringLiteral("Pg1")}));
    QVERIFY(installationDatabases().contains(databaseOf(QStringLiteral("pg1"))));
    // "PG1" differs from "Pg1" only in case and is refused as an existing code; the message names
    // the code as it was sent.
    QCOMPARE(errorOf([&] {
                 m_server->newSession()->accountSets().createAccountSet({QStringLiteral("PG1"), QStringLiteral("x"), QString()});
             }),
             AccountSetMessages::codeExists(QStringLiteral("PG1")));

    {
        // The session is scoped so that it is closed before the set is deleted.
        const auto session = loggedInSession(*m_server, QStringLiteral("PG1"));
        QCOMPARE(execute(*session, QStringLiteral("insert into DQ (ID, MC) values (1, '华北')")), 1);
        QCOMPARE(fetch(*session, QStringLiteral("pTmp"), QStringLiteral("select MC from DQ")).rows,
                 (QList<Row>{{QStringLiteral("华北")}}));
        // Made from the template: none of the demo set's rows.
        QCOMPARE(fetch(*session, QStringLiteral("pTmp"), QStringLiteral("select count(*) from ZH")).rows.value(0).value(0).toInt(),
                 0);
    }

    // Deleting by the lower-case code removes both the directory entry and the database.
    m_server->newSession()->accountSets().deleteAccountSet(QStringLiteral("pg1"));
    QCOMPARE(listedCodes(*m_server), QStringList{QStringLiteral("001")});
    QVERIFY(!installationDatabases().contains(databaseOf(QStringLiteral("pg1"))));
}

void PostgresAccountSetsTest::deleteRefusedWhileAnotherServerHasTheSetOpen()
{
    m_server->newSession()->accountSets().createAccountSet({QStringLiteral("open2"), QStringLiteral("使用中"), QString()});
    const std::unique_ptr<ServerContext> second = newServer();
    // The second server keeps a logged-in session on the set until elsewhere is reset.
    auto elsewhere = loggedInSession(*second, QStringLiteral("open2"));
    QCOMPARE(regions(*elsewhere), 0);

    // The delete is refused with DeleteInUse while the other server's session lives; the set stays
    // listed, its database stays, and the other session can still read.
    QCOMPARE(errorOf([&] { m_server->newSession()->accountSets().deleteAccountSet(QStringLiteral("open2")); }),
             AccountSetMessages::DeleteInUse);
    QVERIFY(listedCodes(*m_server).contains(QStringLiteral("open2")));
    QVERIFY(installationDatabases().contains(databaseOf(QStringLiteral("open2"))));
    QCOMPARE(regions(*elsewhere), 0);

    // Once the other server's session is gone, the same delete goes through.
    elsewhere.reset();
    m_server->newSession()->accountSets().deleteAccountSet(QStringLiteral("open2"));
    QVERIFY(!listedCodes(*m_server).contains(QStringLiteral("open2")));
    QVERIFY(!installationDatabases().contains(databaseOf(QStringLiteral("open2"))));
}

// The demo set goes from PostgreSQL to SQLite and back through backup files: every table has
// the same rows on each engine, the restored tables have the planner's statistics, and the
// autonumbers carry on past the restored keys.
void PostgresAccountSetsTest::backupsMoveBetweenEngines()
{
    {
        const auto session = loggedInSession(*m_server, QStringLiteral("001"));
        // 'Ａ01' (full width) and 'a01' are text that the two engines sort differently;
        // tableDigests has to show them as the same rows.
        execute(*session, QStringLiteral("insert into DQ (ID, MC) values (901, 'Ａ01')"));
        execute(*session, QStringLiteral("insert into DQ (ID, MC) values (902, 'a01')"));
        execute(*session, QStringLiteral("insert into TableColumns (TableName, ColumnName, IsShow, Width) "
                                         "values ('CGDDZB', 'DJBH', -1, 80)"));
    }
    // Digest of every table of the demo set as stored on PostgreSQL, which both copies must match.
    const QStringList original = tableDigests(*m_server, QStringLiteral("001"));
    QVERIFY(original.size() > 20);
    const QByteArray fromPostgres = downloadBackup(loggedInSession(*m_server, QStringLiteral("001"))->accountSets(),
                                                   QStringLiteral("001"));
    // The backup of a PostgreSQL set is an SQLite database file, as its header shows.
    QVERIFY(fromPostgres.startsWith("SQLite format 3"));

    QTemporaryDir sqliteRoot;
    lm::schema::createInstallRoot(sqliteRoot.path());
    // A second server on a root of its own, built without a databases argument, keeps its sets in
    // SQLite files.
    ServerContext sqlite(sqliteRoot.path());
    uploadRestore(sqlite.newSession()->accountSets(), {QStringLiteral("moved"), QStringLiteral("迁来的帐套"), QString()},
                  fromPostgres);
    QCOMPARE(tableDigests(sqlite, QStringLiteral("moved")), original);

    const QByteArray fromSqlite = downloadBackup(loggedInSession(sqlite, QStringLiteral("moved"))->accountSets(),
                                                 QStringLiteral("moved"));
    uploadRestore(m_server->newSession()->accountSets(), {QStringLiteral("back"), QStringLiteral("迁回的帐套"), QString()},
                  fromSqlite);
    QCOMPARE(tableDigests(*m_server, QStringLiteral("back")), original);
    // In pg_class a reltuples below zero marks a table that was never analysed; zero such ordinary
    // tables in the public schema means every restored table has statistics.
    const RowSet unanalysed = m_server->databases().openAccountSet(QStringLiteral("back"))->query(
        QStringLiteral("select count(*) from pg_class where relnamespace = 'public'::regnamespace "
                       "and relkind = 'r' and reltuples < 0"));
    QCOMPARE(unanalysed.rows.value(0).value(0).toLongLong(), 0);

    const auto session = loggedInSession(*m_server, QStringLiteral("back"));
    const QString largest = QStringLiteral("select max(ID) from TableColumns");
    // Autonumbering must continue from the largest restored ID: the next insert gets max + 1, not
    // a key already in use.
    const qint64 before = fetch(*session, QStringLiteral("pTmp"), largest).rows.value(0).value(0).toLongLong();
    execute(*session, QStringLiteral("insert into TableColumns (TableName, ColumnName) values ('XSDDZB', 'RQ')"));
    QCOMPARE(fetch(*session, QStringLiteral("pTmp"), largest).rows.value(0).value(0).toLongLong(), before + 1);
}

// A file that passes the checks but whose rows PostgreSQL refuses (a key twice): the restore
// fails and leaves neither a listed set nor a database.
void PostgresAccountSetsTest::failedRestoreLeavesNothing()
{
    QTemporaryDir dir;
    // Writes the demo set's backup to a file so that SQLite can change it before it is uploaded.
    const QString file = dir.filePath(QStringLiteral("LmData.mdb"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(downloadBackup(loggedInSession(*m_server, QStringLiteral("001"))->accountSets(), QStringLiteral("001")));
    }
    // DQ is recreated without a key and given two rows with ID 1; the file still passes the
    // checks, but PostgreSQL refuses the duplicate key during the restore.
    openSqlite(file)->executeScript(QStringLiteral("drop table DQ; create table DQ (ID INTEGER, MC TEXT);"
                                                   "insert into DQ values (1, 'a'); insert into DQ values (1, 'b');"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // Snapshot of the databases before the restore; the failure must leave the same list.
    const QStringList before = installationDatabases();
    const QString error = errorOf([&] {
        uploadRestore(m_server->newSession()->accountSets(), {QStringLiteral("broken"), QStringLiteral("坏的"), QString()}, bytes);
    });
    // The error starts with RestoreFailed and may carry the database's text after it; the message
    // is shown if the check fails.
    QVERIFY2(error.startsWith(AccountSetMessages::RestoreFailed), qPrintable(error));
    QVERIFY(!listedCodes(*m_server).contains(QStringLiteral("broken")));
    QCOMPARE(installationDatabases(), before);
}

// A delete whose directory change does not commit gives the database its name back.
void PostgresAccountSetsTest::deleteNotCommittedKeepsTheSet()
{
    m_server->newSession()->accountSets().createAccountSet({QStringLiteral("undo"), QStringLiteral("撤销"), QString()});
    const QStringList before = installationDatabases();
    {
        // While removed lives, the set's database no longer exists under its name. Leaving the
        // block destroys the change without committing it.
        const std::unique_ptr<StoreChange> removed = m_server->databases().removeAccountSet(QStringLiteral("undo"));
        QVERIFY(!installationDatabases().contains(databaseOf(QStringLiteral("undo"))));
    }
    // The uncommitted delete gave the database its name back, and the set still opens and reads.
    QCOMPARE(installationDatabases(), before);
    QCOMPARE(regions(*loggedInSession(*m_server, QStringLiteral("undo"))), 0);
    // Deletes the set for real so later tests do not see it.
    m_server->newSession()->accountSets().deleteAccountSet(QStringLiteral("undo"));
}

// What a server stopped in the middle of a delete, a create or a restore left behind: the start
// of a server puts a listed set's database back under its name, drops a deleted set's and a
// half-built one, and leaves alone the one another server is building now.
void PostgresAccountSetsTest::startTidiesWhatAStoppedServerLeft()
{
    m_server->newSession()->accountSets().createAccountSet({QStringLiteral("kept"), QStringLiteral("留下"), QString()});
    const std::unique_ptr<SqlConnection> cluster = openPostgres({m_connection, QStringLiteral("postgres"), QString()});
    // Puts a set's database aside as a delete in progress does: a comment holding its own name,
    // then a rename to the installation's removed-database name.
    const auto setAside = [&](const QString &database) {
        const QString aside = schema::postgresRemovedDatabase(m_directory);
        cluster->execute(QStringLiteral("comment on database %1 is '%2'").arg(postgresIdentifier(database), database));
        cluster->execute(QStringLiteral("alter database %1 rename to %2").arg(postgresIdentifier(database), postgresIdentifier(aside)));
    };
    // Creates a database from the installation's template, as a new set gets one.
    const auto fromTemplate = [&](const QString &database) {
        cluster->execute(QStringLiteral("create database %1 template %2")
                             .arg(postgresIdentifier(database), postgresIdentifier(schema::postgresTemplateDatabase(m_directory))));
    };
    const QStringList before = installationDatabases();
    // "kept" is still listed in the directory, so the start must rename its database back.
    setAside(databaseOf(QStringLiteral("kept")));            // its delete did not commit
    // "gone" is not listed, so its database, once set aside, is one whose delete committed.
    fromTemplate(databaseOf(QStringLiteral("gone")));
    setAside(databaseOf(QStringLiteral("gone")));            // its delete committed
    // A database being built carries the target set's database name in its comment.
    const auto beingBuilt = [&](const QString &code) {
        const QString name = schema::postgresBuildingDatabase(m_directory);
        fromTemplate(name);
        cluster->execute(QStringLiteral("comment on database %1 is '%2'").arg(postgresIdentifier(name), databaseOf(code)));
        return name;
    };
    beingBuilt(QStringLiteral("half"));   // a restore stopped halfway
    // The builder connection stays open, which marks "now" as being built by a live server; "half"
    // has no connection.
    const QString building = beingBuilt(QStringLiteral("now"));
    const std::unique_ptr<SqlConnection> builder = openPostgres({m_connection, building, QString()});

    // Creating the installation again runs the start's tidying over the databases set up above.
    lm::schema::createPostgresInstallation(m_connection, m_directory);
    // Expected afterwards: the databases from before, where "kept" has its name back, plus the
    // build that is still connected. The set-aside "gone" and the unconnected "half" are dropped.
    QStringList tidied = before + QStringList{building};
    tidied.sort();
    QCOMPARE(installationDatabases(), tidied);
    QCOMPARE(regions(*loggedInSession(*newServer(), QStringLiteral("kept"))), 0);
    // The name "gone" is free again, so a new set under that code can be created.
    m_server->newSession()->accountSets().createAccountSet({QStringLiteral("gone"), QStringLiteral("新的"), QString()});
    QVERIFY(installationDatabases().contains(databaseOf(QStringLiteral("gone"))));
    // with (force) ends the builder's open connection so the build database can be dropped.
    cluster->execute(QStringLiteral("drop database %1 with (force)").arg(postgresIdentifier(building)));
}

QTEST_GUILESS_MAIN(PostgresAccountSetsTest)
#include "tst_account_sets_postgres.moc"
