/*
 * Tests account-set administration against a fresh test install: creating sets from the template,
 * case-insensitive codes, renaming, deleting, backup and restore, upload and disk-space limits,
 * and the administrator-password rules. init() builds one TestInstall per test function, shared by
 * all rows of that function's data table, plus a client session on its context. A directory
 * connection is opened lazily and reused for direct reads and writes of Act_LMSys. Refusals are
 * checked by comparing sorted file listings and SHA-256 digests taken before and after, so a
 * refused call must leave every file as it was. Errors are turned into strings by errorOf and
 * refusalOf and compared with the exact messages.
 */
#include "ModuleTestSupport.h"

#include "platform/remote/Protocol.h"
#include "server/modules/AccountSetOperations.h"
#include "server/modules/AccountSetTransfers.h"
#include "server/modules/AdministratorPassword.h"
#include "server/modules/Databases.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using namespace lm;
using namespace lm::remote;
using namespace lm::server;
using namespace lm::server::testing;

namespace {

// SHA-256 of the file's whole contents. It is empty when the file cannot be opened, so a missing
// file never matches the digest of a real one.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Every file below a folder, so that a refused operation can be shown to touch nothing. The
// journal files of open connections come and go with the connections.
QStringList filesBelow(const QString &root)
{
    QStringList files;
    QDir dir(root);
    // Hidden is included so dot-named folders and files, such as set-aside folders or temporary
    // files, show up. Folders are listed as entries of their own, so a new empty folder also
    // changes the listing.
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.fileName().endsWith(QLatin1String("-wal")) || info.fileName().endsWith(QLatin1String("-shm")))
            continue;
        files << info.fileName();
        if (info.isDir()) {
            // Entries inside a folder are prefixed with its name, giving relative paths such as
            // "001/LmData.mdb", so that two snapshots of the same tree compare entry by entry.
            for (const QString &inner : filesBelow(info.filePath()))
                files << info.fileName() + QLatin1Char('/') + inner;
        }
    }
    // Sorting makes two snapshots compare by content alone, whatever order the directory listing
    // returns.
    files.sort();
    return files;
}

// Counts the listed sets whose code equals code in any case. The result is 1 when exactly one
// spelling is listed and 0 when none is; duplicates in different cases would count more than once.
int listed(AccountSetService &session, const QString &code)
{
    int n = 0;
    for (const AccountSetInfo &info : session.listAccountSets())
        n += info.code.compare(code, Qt::CaseInsensitive) == 0;
    return n;
}

// The folders of the data folder whose names start with prefix.
QStringList foldersStartingWith(const QString &dataDir, const QString &prefix)
{
    // The pattern is prefix plus '*', so "old.orphan-" matches every folder named "old.orphan-"
    // followed by anything. Hidden lets names that start with '.' match too.
    return QDir(dataDir).entryList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The kind of error the action throws, before its message: "admin:" for a missing
// administrator password, "data:" for any other refusal; empty when it throws none.
QString refusalOf(const std::function<void()> &action)
{
    // Only these two error kinds are caught. Any other exception propagates and fails the test
    // instead of being read as a refusal.
    try {
        action();
    } catch (const AdministratorPasswordNeeded &e) {
        return QStringLiteral("admin:") + e.message();
    } catch (const DataError &e) {
        return QStringLiteral("data:") + e.message();
    }
    return QString();
}

} // namespace

// Each slot runs against a TestInstall whose data folder starts with the set 001. The private
// helpers give direct access to the directory and to backups taken as a logged-in user.
class AccountSetsTest : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once for the whole case. init runs before every test function and every
    // data row.
    void initTestCase();
    void init();

    void createCopiesTemplateAndRegisters();
    // QTest runs the same-named function once for each row that a *_data function adds, with
    // QFETCH reading the row's columns.
    void createRefusesUnsafeCodes_data();
    void createRefusesUnsafeCodes();
    void createRefusesListedCodeAndEmptyName();
    void createSetsStrayFolderAside();
    void codesMatchInAnyCase();
    void createWithoutTemplateLeavesNothing();
    void rename();
    void deleteRefusedWhileInUse();
    void deleteRefusesUnsafeStoredCode();
    void interruptedDeletesAreRecovered();
    void backupAndRestoreRoundTrip();
    void restoreRefusals();
    void backupPiecesAsLargeAsAsked();
    void restoreUploadOverLimitIsDiscarded();
    void lowDiskSpaceIsRefused();
    void administratorPassword();
    void administrationRules_data();
    void administrationRules();
    void sessionFollowsTheAdministratorRules();

private:
    // The account-set operations on a directory connection of the test's own.
    AccountSetOperations operations();
    // Opened on first use and kept until init replaces the install.
    SqlConnection &directory();
    // Reads every row of the directory table Act_LMSys straight from the database, bypassing the
    // service.
    RowSet directoryRows() { return directory().query(QStringLiteral("select * from Act_LMSys")); }
    // The backup of code as a user logged in on it takes it.
    QByteArray backupOf(const QString &code)
    {
        return downloadBackup(loggedInSession(*m_install->context, code)->accountSets(), code);
    }

    // The install owns the data folder and the context. Sessions and the directory connection
    // depend on it, so they are reset before it is replaced.
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ClientSession> m_session;
    // The name of the test function that m_install was built for; init compares it to decide
    // whether to reuse the install.
    QString m_installFor;
    std::unique_ptr<SqlConnection> m_directory;
    // A temporary folder holding the two settings files of the password objects, kept apart from
    // any install.
    QTemporaryDir m_settings;
    // One password object with a password set and one without, used by the table-driven rules test
    // so it needs no install settings.
    std::unique_ptr<AdministratorPassword> m_passwordSet;
    std::unique_ptr<AdministratorPassword> m_passwordUnset;
};

void AccountSetsTest::initTestCase()
{
    // Set once here, so every row of administrationRules with passwordSet true sees a stored
    // password.
    m_passwordSet = std::make_unique<AdministratorPassword>(m_settings.filePath(QStringLiteral("set.ini")));
    m_passwordSet->set(QStringLiteral("管理员"));
    m_passwordUnset = std::make_unique<AdministratorPassword>(m_settings.filePath(QStringLiteral("unset.ini")));
}

SqlConnection &AccountSetsTest::directory()
{
    // m_directory is cleared in init, so after a new install the next call opens a connection on
    // that install's databases.
    if (!m_directory)
        m_directory = m_install->context->databases().openDirectory();
    return *m_directory;
}

AccountSetOperations AccountSetsTest::operations()
{
    // Each call builds a fresh AccountSetOperations on the shared directory connection and on the
    // context's paths, usage and databases.
    return AccountSetOperations(m_install->context->paths(), directory(), m_install->context->usage(),
                                m_install->context->databases());
}

void AccountSetsTest::init()
{
    // A fresh install per test function; the rows of one function's table share it.
    if (m_install && m_installFor == QLatin1String(QTest::currentTestFunction()))
        return;
    m_session.reset();   // before the context it belongs to
    // The connection belongs to the old install's databases, so it is dropped before that install
    // is destroyed on the next line.
    m_directory.reset();
    m_install = std::make_unique<TestInstall>();
    m_session = m_install->context->newSession();
    m_installFor = QLatin1String(QTest::currentTestFunction());
}

void AccountSetsTest::createCopiesTemplateAndRegisters()
{
    m_session->accountSets().createAccountSet({QStringLiteral("002"), QStringLiteral("第二帐套"), QStringLiteral("某公司")});
    QVERIFY(m_install->context->databases().accountSetExists(QStringLiteral("002")));
    const RowSet rows = directoryRows();
    // Two rows: the install's own 001 plus the new 002, the last one.
    QCOMPARE(rows.rows.size(), 2);
    // A created set gets exactly this CompanyCode in its directory row. A restored set's
    // CompanyCode stays empty; backupAndRestoreRoundTrip checks that.
    QCOMPARE(value(rows, 1, QStringLiteral("CompanyCode")).toString(), QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E"));
    QCOMPARE(value(rows, 1, QStringLiteral("AccountNo")).toString(), QStringLiteral("002"));
    QCOMPARE(value(rows, 1, QStringLiteral("AccountName")).toString(), QStringLiteral("第二帐套"));
    QCOMPARE(value(rows, 1, QStringLiteral("CompanyName")).toString(), QStringLiteral("某公司"));

    const QList<AccountSetInfo> sets = m_session->accountSets().listAccountSets();
    QCOMPARE(sets.size(), 2);
    // The list keeps 001 first and the new set after it.
    QCOMPARE(sets[0].code, QStringLiteral("001"));
    QCOMPARE(sets[1], (AccountSetInfo{QStringLiteral("002"), QStringLiteral("第二帐套"), QStringLiteral("某公司")}));

    // The new account set opens and holds the template's rows.
    QCOMPARE(value(fetch(*loggedInSession(*m_install->context, QStringLiteral("002")), QStringLiteral("pAppUser")), 0,
                   QStringLiteral("uCode")).toString(),
             QStringLiteral("SYS"));
}

void AccountSetsTest::createRefusesUnsafeCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // Every code except the empty one is refused with this same message about folder names.
    const QString notFolder = QStringLiteral("帐套代码只能是一个目录名称");
    QTest::newRow("empty") << QString() << QStringLiteral("帐套代码不能为空");
    // Codes that are not a single plain folder name: dot names, either path separator, a drive
    // prefix, a wildcard, a leading blank, a trailing dot and a tab.
    for (const char *code : {".", "..", ".work", "..\\x", "../x", "a/b", "C:x", "a*", " a", "a.", "a\tb",
                             // the server's own files and the engine's files beside them
                             "LmSys.mdb", "lmsys.MDB", "LmSys.mdb-journal", "LmSys.mdb-wal", "LmData.mdb",
                             "LmData.mdb-shm"})
        QTest::newRow(code) << QString::fromLatin1(code) << notFolder;
}

void AccountSetsTest::createRefusesUnsafeCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    // A snapshot of the whole install tree, so a refused call can be shown to have created or
    // removed nothing.
    const QStringList before = filesBelow(m_install->dir.path());
    QCOMPARE(errorOf([&] { m_session->accountSets().createAccountSet({code, QStringLiteral("名称"), QString()}); }), message);
    // The upload is the one byte "x", yet the expected message is the code's. The code must
    // therefore be refused before the payload is ever looked at.
    QCOMPARE(errorOf([&] { uploadRestore(m_session->accountSets(), {code, QStringLiteral("名称"), QString()}, QByteArray("x")); }), message);
    QCOMPARE(filesBelow(m_install->dir.path()), before);
    // Only the install's own 001 stays listed.
    QCOMPARE(m_session->accountSets().listAccountSets().size(), 1);
}

void AccountSetsTest::createRefusesListedCodeAndEmptyName()
{
    // A digest of 001's books, showing that refused creations with a clashing code leave them
    // untouched.
    const QByteArray digest = fileDigest(m_install->dataPath(QStringLiteral("001/LmData.mdb")));
    // Codes compare without regard to case.
    m_session->accountSets().createAccountSet({QStringLiteral("abc"), QStringLiteral("一"), QString()});
    // The message echoes the code as the client sent it, "ABC", not the listed "abc".
    QCOMPARE(errorOf([&] { m_session->accountSets().createAccountSet({QStringLiteral("ABC"), QStringLiteral("二"), QString()}); }),
             QStringLiteral("帐套代码<ABC>已存在！"));
    QCOMPARE(errorOf([&] { m_session->accountSets().createAccountSet({QStringLiteral("001"), QStringLiteral("重复"), QString()}); }),
             QStringLiteral("帐套代码<001>已存在！"));
    QCOMPARE(errorOf([&] { m_session->accountSets().createAccountSet({QStringLiteral("003"), QString(), QString()}); }),
             QStringLiteral("帐套名称不能为空"));
    // Exactly one listing each, so no refused call added a second spelling.
    QCOMPARE(listed(m_session->accountSets(), QStringLiteral("001")), 1);
    QCOMPARE(listed(m_session->accountSets(), QStringLiteral("abc")), 1);
    QVERIFY(!m_install->context->databases().accountSetExists(QStringLiteral("003")));
    QCOMPARE(fileDigest(m_install->dataPath(QStringLiteral("001/LmData.mdb"))), digest);
}

void AccountSetsTest::createSetsStrayFolderAside()
{
    // An account set whose row was lost: a new set of its code, in any case, starts from the
    // template, and the old books stay beside it under another name.
    if (lm::testing::booksOnPostgres())
        QSKIP("stray folders are SQLite account sets");
    // The owner writes a row into old's books and is then reset so its connection closes before
    // the directory row goes.
    auto owner = connectedSession(*m_install->context, QStringLiteral("old"));
    execute(*owner, QStringLiteral("insert into DQ (ID, MC) values (1, '保留')"));
    owner.reset();
    // The folder "old" now exists without any directory row: a stray folder.
    directory().execute(QStringLiteral("delete from Act_LMSys where AccountNo = 'old'"));
    const QByteArray digest = fileDigest(m_install->dataPath(QStringLiteral("old/LmData.mdb")));

    m_session->accountSets().createAccountSet({QStringLiteral("OLD"), QStringLiteral("新的"), QString()});
    QCOMPARE(listed(m_session->accountSets(), QStringLiteral("old")), 1);
    // The new set's DQ table is empty, so its books came from the template and not from the stray
    // folder.
    QVERIFY(fetch(*loggedInSession(*m_install->context, QStringLiteral("OLD")), QStringLiteral("pDq")).rows.isEmpty());
    // The stray folder has been renamed to "old.orphan-" plus a suffix and still holds the old
    // bytes unchanged.
    const QStringList aside = foldersStartingWith(m_install->dataPath(), QStringLiteral("old.orphan-"));
    QCOMPARE(aside.size(), 1);
    QCOMPARE(fileDigest(m_install->dataPath(aside.first() + QStringLiteral("/LmData.mdb"))), digest);
    // No folder named "old" remains; the new set's folder takes the directory's spelling "OLD".
    QVERIFY(!QFileInfo::exists(m_install->dataPath(QStringLiteral("old"))));

    // A restore does the same; an empty stray folder simply goes.
    QVERIFY(QDir(m_install->dataPath()).mkpath(QStringLiteral("Kept")));
    // A stray folder "Kept" holding a copy of the template book, so it is not empty, and a stray
    // folder "empty" holding nothing.
    QFile::copy(m_install->dataPath(QStringLiteral("LmData.mdb")), m_install->dataPath(QStringLiteral("Kept/LmData.mdb")));
    QVERIFY(QDir(m_install->dataPath()).mkpath(QStringLiteral("empty")));
    const QByteArray backup = backupOf(QStringLiteral("OLD"));
    // Restoring under "kept" meets the stray "Kept": it is set aside as "kept.orphan-…", and the
    // restored books go into "kept".
    uploadRestore(m_session->accountSets(), {QStringLiteral("kept"), QStringLiteral("恢复"), QString()}, backup);
    m_session->accountSets().createAccountSet({QStringLiteral("empty"), QStringLiteral("空"), QString()});
    QCOMPARE(foldersStartingWith(m_install->dataPath(), QStringLiteral("kept.orphan-")).size(), 1);
    QVERIFY(QFileInfo::exists(m_install->dataPath(QStringLiteral("kept/LmData.mdb"))));
    // The empty stray folder is removed instead of being set aside, so no "empty." folder exists.
    QVERIFY(foldersStartingWith(m_install->dataPath(), QStringLiteral("empty.")).isEmpty());
    QVERIFY(QFileInfo::exists(m_install->dataPath(QStringLiteral("empty/LmData.mdb"))));
}

void AccountSetsTest::codesMatchInAnyCase()
{
    // The directory's spelling names the folder, whatever spelling the client sends.
    auto owner = connectedSession(*m_install->context, QStringLiteral("BIG"));
    execute(*owner, QStringLiteral("insert into DQ (ID, MC) values (1, '旧帐')"));
    owner.reset();

    // Both creating and starting a restore refuse other spellings, echoing the spelling that was
    // sent.
    QCOMPARE(errorOf([&] { m_session->accountSets().createAccountSet({QStringLiteral("big"), QStringLiteral("重复"), QString()}); }),
             QStringLiteral("帐套代码<big>已存在！"));
    QCOMPARE(errorOf([&] { m_session->accountSets().beginRestore({QStringLiteral("Big"), QStringLiteral("重复"), QString()}); }),
             QStringLiteral("帐套代码<Big>已存在！"));
    m_session->accountSets().renameAccountSet(QStringLiteral("big"), QStringLiteral("改名"));
    // Renaming through "big" changes BIG's row, and the listed code keeps its stored spelling.
    QCOMPARE(m_session->accountSets().listAccountSets().last(), (AccountSetInfo{QStringLiteral("BIG"), QStringLiteral("改名"), QString()}));
    // listedCode maps any spelling to the stored one.
    QCOMPARE(operations().listedCode(QStringLiteral("bIg")), QStringLiteral("BIG"));
    const std::unique_ptr<BackupSnapshot> snapshot = operations().backup(QStringLiteral("big"));
    // A snapshot taken through the lower-case spelling still reads the set's SQLite file from its
    // header.
    QVERIFY(snapshot->read(0, 16).startsWith("SQLite format 3"));

    m_session->accountSets().deleteAccountSet(QStringLiteral("big"));
    QCOMPARE(listed(m_session->accountSets(), QStringLiteral("big")), 0);
    QVERIFY(!m_install->context->databases().accountSetExists(QStringLiteral("big")));
    // The pattern "*ig*" matches BIG, big and any set-aside folder named after them. An empty
    // result means the delete left nothing behind.
    QCOMPARE(QDir(m_install->dataPath()).entryList({QStringLiteral("*ig*")}, QDir::AllEntries | QDir::Hidden), QStringList());

    // Created again in another case: the template's empty books, nothing of the old ones.
    m_session->accountSets().createAccountSet({QStringLiteral("big"), QStringLiteral("新帐"), QString()});
    QVERIFY(fetch(*loggedInSession(*m_install->context, QStringLiteral("big")), QStringLiteral("pDq")).rows.isEmpty());
    // On SQLite the re-created set has exactly one folder, spelled as the new listing "big".
    if (!lm::testing::booksOnPostgres())
        QCOMPARE(QDir(m_install->dataPath()).entryList({QStringLiteral("*ig*")}, QDir::AllEntries | QDir::Hidden),
                 QStringList{QStringLiteral("big")});
}

void AccountSetsTest::createWithoutTemplateLeavesNothing()
{
    if (lm::testing::booksOnPostgres())
        QSKIP("the template of PostgreSQL account sets is a database of the cluster");
    // Removing the template book at the data root makes the copy step fail.
    QFile::remove(m_install->dataPath(QStringLiteral("LmData.mdb")));
    const QString error = errorOf([&] { m_session->accountSets().createAccountSet({QStringLiteral("004"), QStringLiteral("四"), QString()}); });
    QVERIFY2(error.startsWith(QStringLiteral("新建帐套出错！")), qPrintable(error));
    // A failed creation leaves neither a directory row nor a half-made folder.
    QCOMPARE(listed(m_session->accountSets(), QStringLiteral("004")), 0);
    QVERIFY(!QFileInfo::exists(m_install->dataPath(QStringLiteral("004"))));
}

void AccountSetsTest::rename()
{
    m_session->accountSets().renameAccountSet(QStringLiteral("001"), QStringLiteral("新名称"));
    QCOMPARE(m_session->accountSets().listAccountSets().first().name, QStringLiteral("新名称"));
    QCOMPARE(errorOf([&] { m_session->accountSets().renameAccountSet(QStringLiteral("001"), QString()); }), QStringLiteral("帐套名称不能为空"));
    // An unlisted code is refused with a message naming it.
    QCOMPARE(errorOf([&] { m_session->accountSets().renameAccountSet(QStringLiteral("999"), QStringLiteral("x")); }), QStringLiteral("帐套<999>不存在！"));
    QCOMPARE(m_session->accountSets().listAccountSets().first().name, QStringLiteral("新名称"));
}

void AccountSetsTest::deleteRefusedWhileInUse()
{
    auto user = m_install->context->newSession();
    // The second argument of ConnectAct is the code, so this session now uses 001 and holds it.
    user->data().call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    QCOMPARE(errorOf([&] { m_session->accountSets().deleteAccountSet(QStringLiteral("001")); }), QStringLiteral("删除帐套出错，帐套正在使用！"));
    QVERIFY(m_install->context->databases().accountSetExists(QStringLiteral("001")));
    QCOMPARE(listed(m_session->accountSets(), QStringLiteral("001")), 1);

    // Pointing the session elsewhere, or closing it, frees the account set.
    m_session->accountSets().createAccountSet({QStringLiteral("other"), QStringLiteral("另一个"), QString()});
    // Moving the user to another set releases 001 from that session.
    QVERIFY(connectAct(*user, QStringLiteral("other")));
    // A second session logged in on 001, with a fetch done, holds it again, so the delete must
    // still fail.
    auto second = loggedInSession(*m_install->context, QStringLiteral("001"));
    fetch(*second, QStringLiteral("pDq"));
    QVERIFY(!errorOf([&] { m_session->accountSets().deleteAccountSet(QStringLiteral("001")); }).isEmpty());
    // Closing that session frees 001 for the delete.
    second.reset();

    m_session->accountSets().deleteAccountSet(QStringLiteral("001"));
    QVERIFY(!m_install->context->databases().accountSetExists(QStringLiteral("001")));
    // Only "other" is left listed.
    QCOMPARE(m_session->accountSets().listAccountSets().size(), 1);
    // Deleting a set's folder leaves the template book at the data root alone.
    QVERIFY(QFile::exists(m_install->dataPath(QStringLiteral("LmData.mdb"))));
    // Deleting a code that is no longer listed fails with the general delete error.
    QVERIFY(errorOf([&] { m_session->accountSets().deleteAccountSet(QStringLiteral("001")); }).startsWith(QStringLiteral("删除帐套出错！")));
}

void AccountSetsTest::deleteRefusesUnsafeStoredCode()
{
    // Such rows can only come from older directories or free statements; they must not wipe a folder.
    for (const char *code : {"", ".", "..", "../Server"})
        directory().execute(QStringLiteral("insert into Act_LMSys (AccountNo, AccountName) values (:code, 'x')"),
                            QVariantMap{{QStringLiteral("code"), QString::fromLatin1(code)}});
    const QStringList before = filesBelow(m_install->dir.path());
    for (const char *code : {"", ".", "..", "../Server"}) {
        // Each delete of such a row is refused with the general delete error instead of removing a
        // folder.
        const QString error = errorOf([&] { m_session->accountSets().deleteAccountSet(QString::fromLatin1(code)); });
        QVERIFY2(error.startsWith(QStringLiteral("删除帐套出错！")), code);
    }
    QCOMPARE(filesBelow(m_install->dir.path()), before);
    // 5 = the install's 001 plus the four inserted rows, so the refused deletes removed no rows
    // either.
    QCOMPARE(m_session->accountSets().listAccountSets().size(), 5);
}

// A server stopped between setting a deleted set's folder aside and the directory letting the
// set go: at the next start a set still listed gets its folder back, and the folder of a set
// the directory already let go leaves.
void AccountSetsTest::interruptedDeletesAreRecovered()
{
    if (lm::testing::booksOnPostgres())
        QSKIP("the folders of SQLite account sets");
    m_session->accountSets().createAccountSet({QStringLiteral("kept"), QStringLiteral("留下"), QString()});
    QDir data(m_install->dataPath());
    // The folder is moved into the ".deleted-" form while its row stays, as if the server had
    // stopped midway through a delete.
    QVERIFY(data.rename(QStringLiteral("kept"), QStringLiteral(".deleted-kept-20261213-101500123")));
    // A set-aside folder for "gone", which has no row, with a subfolder so its removal has to be
    // recursive.
    QVERIFY(data.mkpath(QStringLiteral(".deleted-gone-20261213-101500123/x")));

    // A new SqliteDatabases on the install folder runs the start-up recovery on its own.
    SqliteDatabases(m_install->dir.path()).recoverInterruptedRemovals();
    QVERIFY(data.exists(QStringLiteral("kept/LmData.mdb")));
    // No ".deleted-" folder remains: kept's has been put back, and gone's has been removed.
    QCOMPARE(data.entryList({QStringLiteral(".deleted-*")}, QDir::Dirs | QDir::Hidden), QStringList());
    QVERIFY(connectAct(*m_install->context->newSession(), QStringLiteral("kept")));
}

void AccountSetsTest::backupAndRestoreRoundTrip()
{
    // The owner writes an account row into src's ZH table, so the restore can be shown to carry
    // data.
    auto owner = connectedSession(*m_install->context, QStringLiteral("src"));
    execute(*owner, QStringLiteral("insert into ZH (ID, MC) values (1, '备份中的帐户')"));

    const QByteArray backup = downloadBackup(owner->accountSets(), QStringLiteral("src"));
    QVERIFY(backup.startsWith("SQLite format 3"));
    QVERIFY(errorOf([&] { owner->accountSets().backupChunk(0, 10); }).size() > 0);   // ended

    // The apostrophe in the code shows that the code is carried through the restore's statements
    // without breaking them.
    const AccountSetInfo target{QStringLiteral("O'Neil"), QStringLiteral("恢复的帐套"), QStringLiteral("恢复的公司")};
    uploadRestore(m_session->accountSets(), target, backup);
    const RowSet rows = directoryRows();
    // The restored set is the last directory row.
    const int row = rows.rows.size() - 1;
    QCOMPARE(value(rows, row, QStringLiteral("AccountNo")).toString(), QStringLiteral("O'Neil"));
    QCOMPARE(value(rows, row, QStringLiteral("AccountName")).toString(), QStringLiteral("恢复的帐套"));
    // Unlike a created set, a restored one has an empty CompanyCode.
    QVERIFY(value(rows, row, QStringLiteral("CompanyCode")).toString().isEmpty());
    QCOMPARE(value(rows, row, QStringLiteral("CompanyName")).toString(), QStringLiteral("恢复的公司"));
    QCOMPARE(m_session->accountSets().listAccountSets().last(), target);

    auto reader = loggedInSession(*m_install->context, QStringLiteral("O'Neil"));
    // The restored books hold the row written in src before the backup.
    QCOMPARE(value(fetch(*reader, QStringLiteral("pZh")), 0, QStringLiteral("MC")).toString(), QStringLiteral("备份中的帐户"));

    // No temporary file is left in the data folder.
    const QStringList hidden = QDir(m_install->dataPath()).entryList(QDir::Files | QDir::Hidden);
    // Any file whose name starts with '.' counts as a leftover temporary file.
    for (const QString &name : hidden)
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));

    const QString password = QStringLiteral("管理员");
    // With the password set and given, the administrator check passes, so the two failures below
    // come from the codes themselves.
    m_install->context->administratorPassword().set(password);
    m_session->accountSets().authorizeAdministrator(password);
    QVERIFY(errorOf([&] { m_session->accountSets().beginBackup(QStringLiteral("nosuch")); }).startsWith(QStringLiteral("备份数据出错！")));
    QVERIFY(errorOf([&] { m_session->accountSets().beginBackup(QStringLiteral("../data")); }).startsWith(QStringLiteral("备份数据出错！")));
}

void AccountSetsTest::restoreRefusals()
{
    // A valid backup, so the first refusal below can only come from the listed code.
    const QByteArray backup = backupOf(QStringLiteral("001"));
    const QStringList before = filesBelow(m_install->dir.path());

    // A listed code.
    QCOMPARE(errorOf([&] { uploadRestore(m_session->accountSets(), {QStringLiteral("001"), QStringLiteral("x"), QString()}, backup); }),
             QStringLiteral("帐套代码<001>已存在！"));

    // Files that are no account set.
    QCOMPARE(errorOf([&] { uploadRestore(m_session->accountSets(), {QStringLiteral("junk"), QStringLiteral("x"), QString()}, QByteArray(5000, 'j')); }),
             QStringLiteral("帐套恢复出错！\n所选文件不是帐套数据库"));
    // The directory database is a real SQLite file but no account set, and it is refused with the
    // same message.
    const QByteArray directory = [&] {
        QFile file(m_install->dataPath(QStringLiteral("LmSys.mdb")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QCOMPARE(errorOf([&] { uploadRestore(m_session->accountSets(), {QStringLiteral("dir"), QStringLiteral("x"), QString()}, directory); }),
             QStringLiteral("帐套恢复出错！\n所选文件不是帐套数据库"));
    // A chunk sent without beginRestore is refused.
    QCOMPARE(errorOf([&] { m_session->accountSets().restoreChunk("x"); }), QStringLiteral("没有进行中的帐套恢复"));

    // None of the refusals left files behind or added a listing.
    QCOMPARE(filesBelow(m_install->dir.path()), before);
    QCOMPARE(m_session->accountSets().listAccountSets().size(), 1);
}

void AccountSetsTest::backupPiecesAsLargeAsAsked()
{
    // A set over 8 MiB: a piece of 8 MiB is whole, and only the last one is shorter.
    if (lm::testing::booksOnPostgres())
        QSKIP("the set is made large by writing into its SQLite file");
    m_session->accountSets().createAccountSet({QStringLiteral("large"), QStringLiteral("大"), QString()});
    {
        // The scope closes the SQLite connection before the backup reads the file. The 9 MiB blob
        // makes the file larger than one piece.
        auto db = openSqlite(m_install->dataPath(QStringLiteral("large/LmData.mdb")));
        db->execute(QStringLiteral("create table Filler (b blob)"));
        db->execute(QStringLiteral("insert into Filler values (zeroblob(9 * 1024 * 1024))"));
    }
    const int piece = 8 * 1024 * 1024;
    const auto session = loggedInSession(*m_install->context, QStringLiteral("large"));
    AccountSetService &owner = session->accountSets();
    // beginBackup returns the file size in bytes, which lets the reads below be checked against
    // it.
    const qint64 size = owner.beginBackup(QStringLiteral("large"));
    QVERIFY(size > 9 * 1024 * 1024);
    // The first piece is exactly 8 MiB; it is not cut short.
    QCOMPARE(owner.backupChunk(0, piece).size(), piece);
    // Asking for up to MaxChunkBytes from the 8 MiB offset returns all the rest: size minus 8 MiB,
    // more than 1 MiB here.
    QCOMPARE(owner.backupChunk(piece, lm::remote::MaxChunkBytes).size(), size - piece);
    // Reading at the end returns nothing.
    QCOMPARE(owner.backupChunk(size, piece).size(), 0);
    owner.endBackup();
}

void AccountSetsTest::restoreUploadOverLimitIsDiscarded()
{
    // The .mdb files under the work folder are the upload's files.
    const auto restoreFiles = [&] {
        return filesBelow(m_install->context->paths().workDir()).filter(QStringLiteral(".mdb"));
    };
    // An upload limited to 100 bytes. 60 bytes fit; another 60 makes 120, over the limit, and is
    // refused.
    RestoreUpload upload(m_install->context->paths(), 100);
    upload.append(QByteArray(60, 'x'));
    const QString refusal = errorOf([&] { upload.append(QByteArray(60, 'x')); });
    QVERIFY2(refusal.startsWith(QStringLiteral("帐套恢复出错！\n上传的备份文件超过了 ")), qPrintable(refusal));
    // The refusal discards the part already written.
    QCOMPARE(restoreFiles(), QStringList());
    // Nothing more is taken, and nothing is left to register.
    QCOMPARE(errorOf([&] { upload.append(QByteArray(1, 'x')); }), refusal);
    QCOMPARE(errorOf([&] { upload.finish(); }), refusal);
}

void AccountSetsTest::lowDiskSpaceIsRefused()
{
    // 1 << 60 bytes is far more than any disk, and the message shows this need as 1.0 EB.
    const QString refusal = errorOf([&] { requireFreeSpace(m_install->dataPath(), qint64(1) << 60); });
    QVERIFY2(refusal.startsWith(QStringLiteral("服务器磁盘空间不足：需要 1.0 EB，可用 ")), qPrintable(refusal));
    // A need of zero bytes passes, so the message is empty.
    QCOMPARE(errorOf([&] { requireFreeSpace(m_install->dataPath(), 0); }), QString());
}

void AccountSetsTest::administratorPassword()
{
    // The password lives in Server/LmServer.ini inside the install.
    const QString file = m_install->context->paths().serverSettingsFile();
    QCOMPARE(file, m_install->dir.filePath(QStringLiteral("Server/LmServer.ini")));
    AdministratorPassword password(file);
    QVERIFY(!password.isSet());
    // Without a stored password, verify does not accept even empty text.
    QVERIFY(!password.verify(QString()));

    const QString secret = QStringLiteral("帐套管理 secret");
    password.set(secret);
    QVERIFY(password.isSet());
    QVERIFY(password.verify(secret));
    // Verification is case-sensitive: "Secret" fails.
    QVERIFY(!password.verify(QStringLiteral("帐套管理 Secret")));
    QVERIFY(!password.verify(QString()));
    // Another object on the file (the server window's, another process's) agrees.
    QVERIFY(AdministratorPassword(file).verify(secret));

    QFile stored(file);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray first = stored.readAll();
    stored.close();
    // The file holds neither the password's UTF-8 bytes nor its ASCII part.
    QVERIFY(!first.contains(secret.toUtf8()));
    QVERIFY(!first.contains("secret"));
    // Apart from the user bits, the file must have exactly owner read and write: no group or other
    // access and no execute.
    QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A new salt each time: the same password is stored differently.
    password.set(secret);
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QVERIFY(stored.readAll() != first);
    stored.close();

    // Setting the empty text clears the password.
    password.set(QString());
    QVERIFY(!password.isSet());
    QVERIFY(!password.verify(secret));

    // A settings file the server cannot read opens nothing: a folder stands where it should be.
    QVERIFY(QFile::remove(file));
    QVERIFY(QDir().mkpath(file));
    // A folder that cannot be read as settings counts as a set password that nothing verifies, so
    // no one gets in.
    QVERIFY(password.isSet());
    QVERIFY(!password.verify(QString()));
    QVERIFY(QDir(file).removeRecursively());
    // Once the folder is gone, the password reads as unset again.
    QVERIFY(!password.isSet());
}

void AccountSetsTest::administrationRules_data()
{
    QTest::addColumn<bool>("passwordSet");
    QTest::addColumn<Administration>("operation");
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("refusal");

    // Refusals carry the prefixes refusalOf adds: "admin:" for a missing password and "data:" for
    // a missing login.
    const QString needed = QStringLiteral("admin:需要服务器管理员密码");
    const QString login = QStringLiteral("data:请先登录该帐套再备份");
    const QList<std::pair<const char *, Administration>> all{
        {"create", Administration::Create}, {"rename", Administration::Rename}, {"delete", Administration::Delete},
        {"restore", Administration::Restore}, {"backup", Administration::Backup}};
    // For every operation with a password set: refused when not given, even when logged in on the
    // target, and passed when given. Without a password, every operation but backup passes.
    for (const auto &[name, operation] : all) {
        QTest::addRow("set, %s, not given", name) << true << operation << false << "001" << "001" << needed;
        QTest::addRow("set, %s, given", name) << true << operation << true << "" << "001" << QString();
        // Backup without a password depends on the login instead, and is covered by the rows
        // below.
        if (operation != Administration::Backup)
            QTest::addRow("unset, %s", name) << false << operation << false << "" << "001" << QString();
    }
    // Logged in on "big" with target "BIG" passes, because codes compare in any case.
    QTest::newRow("unset, backup, logged in there") << false << Administration::Backup << false << "big" << "BIG" << QString();
    QTest::newRow("unset, backup, not logged in") << false << Administration::Backup << false << "" << "001" << login;
    QTest::newRow("unset, backup, logged in elsewhere") << false << Administration::Backup << false << "002" << "001" << login;
    // Without a password any text authorizes, so it cannot stand in for a login.
    QTest::newRow("unset, backup, authorized") << false << Administration::Backup << true << "" << "001" << login;
}

void AccountSetsTest::administrationRules()
{
    QFETCH(bool, passwordSet);
    QFETCH(Administration, operation);
    QFETCH(bool, authorized);
    QFETCH(QString, loggedIn);
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    // The row picks the object whose file has a password or the one whose file has none.
    const AdministratorPassword &password = passwordSet ? *m_passwordSet : *m_passwordUnset;
    QCOMPARE(refusalOf([&] { checkAdministration(operation, password, authorized, loggedIn, target); }), refusal);
}

void AccountSetsTest::sessionFollowsTheAdministratorRules()
{
    // Without a password: any text is accepted but proves nothing, so a backup still needs a
    // login on its account set.
    m_session->accountSets().authorizeAdministrator(QStringLiteral("whatever"));
    QCOMPARE(refusalOf([&] { m_session->accountSets().beginBackup(QStringLiteral("001")); }),
             QStringLiteral("data:请先登录该帐套再备份"));
    // backupOf logs in on 001 first, so the same backup succeeds.
    QVERIFY(backupOf(QStringLiteral("001")).startsWith("SQLite format 3"));

    // With one, every operation on the files asks for it (error kind "admin") until given.
    const QString password = QStringLiteral("管理员 secret");
    // The password goes into the context's own settings, which the session checks.
    m_install->context->administratorPassword().set(password);
    const QString needed = QStringLiteral("admin:需要服务器管理员密码");
    AccountSetService &sets = m_session->accountSets();
    QCOMPARE(refusalOf([&] { sets.createAccountSet({QStringLiteral("002"), QStringLiteral("二"), QString()}); }), needed);
    QCOMPARE(refusalOf([&] { sets.renameAccountSet(QStringLiteral("001"), QStringLiteral("改")); }), needed);
    QCOMPARE(refusalOf([&] { sets.deleteAccountSet(QStringLiteral("001")); }), needed);
    QCOMPARE(refusalOf([&] { sets.beginRestore({QStringLiteral("003"), QStringLiteral("三"), QString()}); }), needed);
    QCOMPARE(refusalOf([&] { sets.beginBackup(QStringLiteral("001")); }), needed);
    // The same refusal must also be catchable as lm::remote::AdministratorPasswordRequired; any
    // other exception escapes and fails the test.
    try {
        sets.deleteAccountSet(QStringLiteral("001"));
        QFAIL("deleted without the administrator password");
    } catch (const lm::remote::AdministratorPasswordRequired &) {
    }
    // A wrong password is a data error and leaves the session unauthorized, as the next line
    // shows.
    QCOMPARE(refusalOf([&] { sets.authorizeAdministrator(QStringLiteral("wrong")); }), QStringLiteral("data:管理员密码错误"));
    QCOMPARE(refusalOf([&] { sets.createAccountSet({QStringLiteral("002"), QStringLiteral("二"), QString()}); }), needed);

    // Once authorized, the session may create, back up without a login on 002, and delete.
    sets.authorizeAdministrator(password);
    sets.createAccountSet({QStringLiteral("002"), QStringLiteral("二"), QString()});
    QVERIFY(downloadBackup(sets, QStringLiteral("002")).startsWith("SQLite format 3"));
    sets.deleteAccountSet(QStringLiteral("002"));
    QCOMPARE(listed(sets, QStringLiteral("002")), 0);
}

QTEST_GUILESS_MAIN(AccountSetsTest)
#include "tst_account_sets.moc"
