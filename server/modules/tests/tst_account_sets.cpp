#include "ModuleTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using namespace lm;
using namespace lm::remote;
using namespace lm::server;
using namespace lm::server::testing;

namespace {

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
    for (const QFileInfo &info : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (info.fileName().endsWith(QLatin1String("-wal")) || info.fileName().endsWith(QLatin1String("-shm")))
            continue;
        files << info.fileName();
        if (info.isDir()) {
            for (const QString &inner : filesBelow(info.filePath()))
                files << info.fileName() + QLatin1Char('/') + inner;
        }
    }
    files.sort();
    return files;
}

QByteArray downloadBackup(RemoteService &session, const QString &code)
{
    const qint64 size = session.beginBackup(code);
    QByteArray bytes;
    while (bytes.size() < size) {
        const QByteArray chunk = session.backupChunk(bytes.size(), 64 * 1024);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    session.endBackup();
    return bytes;
}

void uploadRestore(RemoteService &session, const AccountSetInfo &target, const QByteArray &bytes)
{
    session.beginRestore(target);
    for (qsizetype offset = 0; offset < bytes.size(); offset += 50000)
        session.restoreChunk(bytes.mid(offset, 50000));
    session.finishRestore();
}

int listed(RemoteService &session, const QString &code)
{
    int n = 0;
    for (const AccountSetInfo &info : session.listAccountSets())
        n += info.code.compare(code, Qt::CaseInsensitive) == 0;
    return n;
}

} // namespace

class AccountSetsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void createCopiesTemplateAndRegisters();
    void createRefusesUnsafeCodes_data();
    void createRefusesUnsafeCodes();
    void createRefusesListedCodeAndEmptyName();
    void createKeepsUnlistedDatabase();
    void createWithoutTemplateLeavesNothing();
    void rename();
    void deleteRefusedWhileInUse();
    void deleteRefusesUnsafeStoredCode();
    void backupAndRestoreRoundTrip();
    void restoreRefusals();

private:
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<RemoteService> m_session;
    QString m_installFor;
};

void AccountSetsTest::init()
{
    // A fresh install per test function; the rows of one function's table share it.
    if (m_install && m_installFor == QLatin1String(QTest::currentTestFunction()))
        return;
    m_session.reset();   // before the context it belongs to
    m_install = std::make_unique<TestInstall>();
    m_session = m_install->context->newSession();
    m_installFor = QLatin1String(QTest::currentTestFunction());
}

void AccountSetsTest::createCopiesTemplateAndRegisters()
{
    m_session->createAccountSet({QStringLiteral("002"), QStringLiteral("第二帐套"), QStringLiteral("某公司")});
    QVERIFY(QFile::exists(m_install->dataPath(QStringLiteral("002/LmData.mdb"))));
    const RowSet rows = fetch(*m_session, QStringLiteral("dspAccounts"));
    QCOMPARE(rows.rows.size(), 2);
    QCOMPARE(value(rows, 1, QStringLiteral("CompanyCode")).toString(), QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E"));
    QCOMPARE(value(rows, 1, QStringLiteral("AccountNo")).toString(), QStringLiteral("002"));
    QCOMPARE(value(rows, 1, QStringLiteral("AccountName")).toString(), QStringLiteral("第二帐套"));
    QCOMPARE(value(rows, 1, QStringLiteral("CompanyName")).toString(), QStringLiteral("某公司"));

    const QList<AccountSetInfo> sets = m_session->listAccountSets();
    QCOMPARE(sets.size(), 2);
    QCOMPARE(sets[0].code, QStringLiteral("001"));
    QCOMPARE(sets[1], (AccountSetInfo{QStringLiteral("002"), QStringLiteral("第二帐套"), QStringLiteral("某公司")}));

    // The new account set opens and holds the template's rows.
    QCOMPARE(m_session->call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("002"), QString(), QString()}).toInt(), 0);
    QCOMPARE(value(fetch(*m_session, QStringLiteral("pAppUser")), 0, QStringLiteral("uCode")).toString(), QStringLiteral("SYS"));
}

void AccountSetsTest::createRefusesUnsafeCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString notFolder = QStringLiteral("帐套代码只能是一个目录名称");
    QTest::newRow("empty") << QString() << QStringLiteral("帐套代码不能为空");
    for (const char *code : {".", "..", "..\\x", "../x", "a/b", "C:x", "a*", " a", "a.", "a\tb"})
        QTest::newRow(code) << QString::fromLatin1(code) << notFolder;
}

void AccountSetsTest::createRefusesUnsafeCodes()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    const QStringList before = filesBelow(m_install->dir.path());
    QCOMPARE(errorOf([&] { m_session->createAccountSet({code, QStringLiteral("名称"), QString()}); }), message);
    QCOMPARE(errorOf([&] { uploadRestore(*m_session, {code, QStringLiteral("名称"), QString()}, QByteArray("x")); }), message);
    QCOMPARE(filesBelow(m_install->dir.path()), before);
    QCOMPARE(m_session->listAccountSets().size(), 1);
}

void AccountSetsTest::createRefusesListedCodeAndEmptyName()
{
    const QByteArray digest = fileDigest(m_install->dataPath(QStringLiteral("001/LmData.mdb")));
    // Codes compare without regard to case, as the folders of the original system did.
    m_session->createAccountSet({QStringLiteral("abc"), QStringLiteral("一"), QString()});
    QCOMPARE(errorOf([&] { m_session->createAccountSet({QStringLiteral("ABC"), QStringLiteral("二"), QString()}); }),
             QStringLiteral("帐套代码<ABC>已存在！"));
    QCOMPARE(errorOf([&] { m_session->createAccountSet({QStringLiteral("001"), QStringLiteral("重复"), QString()}); }),
             QStringLiteral("帐套代码<001>已存在！"));
    QCOMPARE(errorOf([&] { m_session->createAccountSet({QStringLiteral("003"), QString(), QString()}); }),
             QStringLiteral("帐套名称不能为空"));
    QCOMPARE(listed(*m_session, QStringLiteral("001")), 1);
    QCOMPARE(listed(*m_session, QStringLiteral("abc")), 1);
    QVERIFY(!QFileInfo::exists(m_install->dataPath(QStringLiteral("003"))));
    QCOMPARE(fileDigest(m_install->dataPath(QStringLiteral("001/LmData.mdb"))), digest);
}

void AccountSetsTest::createKeepsUnlistedDatabase()
{
    // An account set whose row was lost: its database is listed again, not replaced.
    auto owner = connectedSession(*m_install->context, QStringLiteral("old"));
    execute(*owner, QStringLiteral("insert into DQ (ID, MC) values (1, '保留')"));
    owner.reset();
    execute(*m_session, QStringLiteral("delete from Act_LMSys where AccountNo = 'old'"), {}, QStringLiteral("dspAccounts"));

    m_session->createAccountSet({QStringLiteral("old"), QStringLiteral("找回"), QString()});
    QCOMPARE(listed(*m_session, QStringLiteral("old")), 1);
    m_session->call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("old"), QString(), QString()});
    QCOMPARE(value(fetch(*m_session, QStringLiteral("pDq")), 0, QStringLiteral("MC")).toString(), QStringLiteral("保留"));
}

void AccountSetsTest::createWithoutTemplateLeavesNothing()
{
    QFile::remove(m_install->dataPath(QStringLiteral("LmData.mdb")));
    const QString error = errorOf([&] { m_session->createAccountSet({QStringLiteral("004"), QStringLiteral("四"), QString()}); });
    QVERIFY2(error.startsWith(QStringLiteral("新建帐套出错！")), qPrintable(error));
    QCOMPARE(listed(*m_session, QStringLiteral("004")), 0);
    QVERIFY(!QFileInfo::exists(m_install->dataPath(QStringLiteral("004"))));
}

void AccountSetsTest::rename()
{
    m_session->renameAccountSet(QStringLiteral("001"), QStringLiteral("新名称"));
    QCOMPARE(m_session->listAccountSets().first().name, QStringLiteral("新名称"));
    QCOMPARE(errorOf([&] { m_session->renameAccountSet(QStringLiteral("001"), QString()); }), QStringLiteral("帐套名称不能为空"));
    QCOMPARE(errorOf([&] { m_session->renameAccountSet(QStringLiteral("999"), QStringLiteral("x")); }), QStringLiteral("帐套<999>不存在！"));
    QCOMPARE(m_session->listAccountSets().first().name, QStringLiteral("新名称"));
}

void AccountSetsTest::deleteRefusedWhileInUse()
{
    auto user = m_install->context->newSession();
    user->call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    QCOMPARE(errorOf([&] { m_session->deleteAccountSet(QStringLiteral("001")); }), QStringLiteral("删除帐套出错，帐套正在使用！"));
    QVERIFY(QFile::exists(m_install->dataPath(QStringLiteral("001/LmData.mdb"))));
    QCOMPARE(listed(*m_session, QStringLiteral("001")), 1);

    // Pointing the session elsewhere, or closing it, frees the account set.
    user->call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("other"), QString(), QString()});
    auto second = m_install->context->newSession();
    second->call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    fetch(*second, QStringLiteral("pDq"));
    QVERIFY(!errorOf([&] { m_session->deleteAccountSet(QStringLiteral("001")); }).isEmpty());
    second.reset();

    m_session->deleteAccountSet(QStringLiteral("001"));
    QVERIFY(!QFileInfo::exists(m_install->dataPath(QStringLiteral("001"))));
    QCOMPARE(m_session->listAccountSets().size(), 0);
    QVERIFY(QFile::exists(m_install->dataPath(QStringLiteral("LmData.mdb"))));
    QVERIFY(errorOf([&] { m_session->deleteAccountSet(QStringLiteral("001")); }).startsWith(QStringLiteral("删除帐套出错！")));
}

void AccountSetsTest::deleteRefusesUnsafeStoredCode()
{
    // Such rows can only come from older directories or free statements; they must not wipe a folder.
    for (const char *code : {"", ".", "..", "../Server"})
        execute(*m_session, QStringLiteral("insert into Act_LMSys (AccountNo, AccountName) values (:code, 'x')"),
                {{QStringLiteral("code"), QString::fromLatin1(code)}}, QStringLiteral("dspAccounts"));
    const QStringList before = filesBelow(m_install->dir.path());
    for (const char *code : {"", ".", "..", "../Server"}) {
        const QString error = errorOf([&] { m_session->deleteAccountSet(QString::fromLatin1(code)); });
        QVERIFY2(error.startsWith(QStringLiteral("删除帐套出错！")), code);
    }
    QCOMPARE(filesBelow(m_install->dir.path()), before);
    QCOMPARE(m_session->listAccountSets().size(), 5);
}

void AccountSetsTest::backupAndRestoreRoundTrip()
{
    auto owner = connectedSession(*m_install->context, QStringLiteral("src"));
    execute(*owner, QStringLiteral("insert into ZH (ID, MC) values (1, '备份中的帐户')"));

    const QByteArray backup = downloadBackup(*m_session, QStringLiteral("src"));
    QVERIFY(backup.startsWith("SQLite format 3"));
    QVERIFY(errorOf([&] { m_session->backupChunk(0, 10); }).size() > 0);   // ended

    const AccountSetInfo target{QStringLiteral("O'Neil"), QStringLiteral("恢复的帐套"), QString()};
    uploadRestore(*m_session, target, backup);
    const RowSet rows = fetch(*m_session, QStringLiteral("dspAccounts"));
    const int row = rows.rows.size() - 1;
    QCOMPARE(value(rows, row, QStringLiteral("AccountNo")).toString(), QStringLiteral("O'Neil"));
    QCOMPARE(value(rows, row, QStringLiteral("AccountName")).toString(), QStringLiteral("恢复的帐套"));
    QVERIFY(value(rows, row, QStringLiteral("CompanyCode")).toString().isEmpty());
    QVERIFY(value(rows, row, QStringLiteral("CompanyName")).toString().isEmpty());

    auto reader = m_install->context->newSession();
    QCOMPARE(reader->call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("O'Neil"), QString(), QString()}).toInt(), 0);
    QCOMPARE(value(fetch(*reader, QStringLiteral("pZh")), 0, QStringLiteral("MC")).toString(), QStringLiteral("备份中的帐户"));

    // No temporary file is left in the data folder.
    const QStringList hidden = QDir(m_install->dataPath()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : hidden)
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));

    QVERIFY(errorOf([&] { m_session->beginBackup(QStringLiteral("nosuch")); }).startsWith(QStringLiteral("备份数据出错！")));
    QVERIFY(errorOf([&] { m_session->beginBackup(QStringLiteral("../data")); }).startsWith(QStringLiteral("备份数据出错！")));
}

void AccountSetsTest::restoreRefusals()
{
    const QByteArray backup = downloadBackup(*m_session, QStringLiteral("001"));
    const QStringList before = filesBelow(m_install->dir.path());

    // A listed code.
    QCOMPARE(errorOf([&] { uploadRestore(*m_session, {QStringLiteral("001"), QStringLiteral("x"), QString()}, backup); }),
             QStringLiteral("帐套代码<001>已存在！"));

    // An unlisted folder that already holds a database: refused, the file stays as it was.
    QDir(m_install->dataPath()).mkdir(QStringLiteral("kept"));
    QFile::copy(m_install->dataPath(QStringLiteral("LmData.mdb")), m_install->dataPath(QStringLiteral("kept/LmData.mdb")));
    const QByteArray digest = fileDigest(m_install->dataPath(QStringLiteral("kept/LmData.mdb")));
    QVERIFY(errorOf([&] { uploadRestore(*m_session, {QStringLiteral("kept"), QStringLiteral("x"), QString()}, backup); })
                .startsWith(QStringLiteral("帐套恢复出错！")));
    QCOMPARE(fileDigest(m_install->dataPath(QStringLiteral("kept/LmData.mdb"))), digest);
    QDir(m_install->dataPath(QStringLiteral("kept"))).removeRecursively();

    // Files that are no account set.
    QCOMPARE(errorOf([&] { uploadRestore(*m_session, {QStringLiteral("junk"), QStringLiteral("x"), QString()}, QByteArray(5000, 'j')); }),
             QStringLiteral("帐套恢复出错！\n所选文件不是帐套数据库"));
    const QByteArray directory = [&] {
        QFile file(m_install->dataPath(QStringLiteral("LmSys.mdb")));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QCOMPARE(errorOf([&] { uploadRestore(*m_session, {QStringLiteral("dir"), QStringLiteral("x"), QString()}, directory); }),
             QStringLiteral("帐套恢复出错！\n所选文件不是帐套数据库"));
    QCOMPARE(errorOf([&] { m_session->restoreChunk("x"); }), QStringLiteral("没有进行中的帐套恢复"));

    QCOMPARE(filesBelow(m_install->dir.path()), before);
    QCOMPARE(m_session->listAccountSets().size(), 1);
}

QTEST_GUILESS_MAIN(AccountSetsTest)
#include "tst_account_sets.moc"
