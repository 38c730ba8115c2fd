#include "schema/SchemaBuilder.h"

#include "platform/core/WholeFile.h"
#include "server/engine/SqlEngine.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <filesystem>
#include <functional>

namespace lm::schema {

namespace {

const char *const kTemplateFiles[] = {
    "lmdata_system.sql", "lmdata_catalogues.sql", "lmdata_documents.sql", "lmdata_other_modules.sql", "seed.sql",
};

// The directory row of the demo account set; the company code is the one the client gives
// every account set it creates.
const char *const kDemoCompanyCode = "BC50A50F-C431-43F1-8E11-23AAE640437E";
const char *const kDemoAccountNo = "001";
const char *const kDemoAccountName = "演示帐套";
const char *const kDemoCompanyName = "演示公司";

QByteArray resource(const char *name)
{
    QFile file(QStringLiteral(":/schema/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("缺少数据库结构资源 %1").arg(file.fileName()));
    return file.readAll();
}

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

void makeParentFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DataError(QStringLiteral("无法创建文件夹 %1").arg(folder));
}

// Moves a finished file over path in one step, so that readers see the old file or the new
// one and never a part of either.
void replaceFile(const QString &from, const QString &path)
{
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(path).toStdString(), error);
    if (error)
        throw DataError(QStringLiteral("无法将 %1 移到 %2（%3）")
                            .arg(from, path, QString::fromLocal8Bit(error.message().c_str())));
}

// Builds a database under a temporary name beside path and moves it into place, so that a
// failure never leaves a half-built file under the real name.
void buildDatabase(const QString &path, const std::function<void(SqlConnection &)> &fill)
{
    makeParentFolder(path);
    const QString building = path + QStringLiteral(".building");
    removeDatabaseFiles(building);
    try {
        {
            OpenOptions options;
            options.create = true;
            const std::unique_ptr<SqlConnection> db = openSqlite(building, options);
            Transaction transaction(*db);
            fill(*db);
            transaction.commit();
        } // closing the last connection folds the WAL back into the file
        // A -wal left by a crash belongs to the old file and must not be replayed on the new one.
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        replaceFile(building, path);
    } catch (...) {
        removeDatabaseFiles(building);
        throw;
    }
}

void buildDirectory(const QString &path, bool withDemoAccountSet)
{
    buildDatabase(path, [withDemoAccountSet](SqlConnection &db) {
        db.executeScript(directoryScript());
        if (withDemoAccountSet)
            insertDemoAccountSet(db);
    });
}

bool templateIsCurrent(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    try {
        const std::unique_ptr<SqlConnection> db = openSqlite(path);
        const RowSet version = db->query(QStringLiteral("PRAGMA user_version"));
        return !version.rows.isEmpty() && version.rows[0].value(0).toInt() == templateVersion();
    } catch (const SqlError &) {
        return false; // damaged or not a database: build it again
    }
}

// A copy of the template made through the engine, so that it is consistent and private.
void copyTemplate(const QString &templatePath, const QString &path)
{
    makeParentFolder(path);
    const QString building = path + QStringLiteral(".building");
    removeDatabaseFiles(building);
    try {
        openSqlite(templatePath)->backupTo(building);
        replaceFile(building, path);
    } catch (...) {
        removeDatabaseFiles(building);
        throw;
    }
}

void writeDemoScript(const QString &path)
{
    makeParentFolder(path);
    QString reason;
    if (!writeWholeFile(path, resource("demo.txt"), &reason))
        throw DataError(QStringLiteral("无法写入文件 %1（%2）").arg(path, reason));
}

} // namespace

QString templateScript()
{
    QByteArray script;
    for (const char *name : kTemplateFiles)
        script += resource(name) + '\n';
    return QString::fromUtf8(script);
}

QString directoryScript()
{
    return QString::fromUtf8(resource("lmsys.sql"));
}

QString demoScript()
{
    return QString::fromUtf8(resource("demo.txt"));
}

int templateVersion()
{
    const QByteArray hash = QCryptographicHash::hash(templateScript().toUtf8(), QCryptographicHash::Sha256);
    const int version = int(qFromBigEndian<quint32>(hash.constData()) & 0x7fffffffu);
    return version == 0 ? 1 : version; // 0 is the version of every file nobody stamped
}

QString demoAccountSetCode()
{
    return QString::fromUtf8(kDemoAccountNo);
}

void insertDemoAccountSet(SqlConnection &directory)
{
    directory.execute(QStringLiteral("INSERT INTO Act_LMSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                                     "VALUES (?, ?, ?, ?)"),
                      {QString::fromUtf8(kDemoCompanyCode), QString::fromUtf8(kDemoAccountNo),
                       QString::fromUtf8(kDemoAccountName), QString::fromUtf8(kDemoCompanyName)});
}

void createTemplate(const QString &path)
{
    buildDatabase(path, [](SqlConnection &db) {
        db.executeScript(templateScript());
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(templateVersion()));
    });
}

void createDirectory(const QString &path)
{
    buildDirectory(path, false);
}

void createInstallRoot(const QString &dir)
{
    const QDir root(dir);
    const QString data = root.filePath(QStringLiteral("Server/data"));
    const QString templatePath = data + QStringLiteral("/LmData.mdb");
    if (!templateIsCurrent(templatePath))
        createTemplate(templatePath);

    // The directory is written last: once it exists the install is complete, and the
    // account sets in it belong to the user, who may since have deleted the demo.
    const QString directoryPath = data + QStringLiteral("/LmSys.mdb");
    if (!QFileInfo::exists(directoryPath)) {
        const QString demoPath = data + QLatin1Char('/') + QLatin1String(kDemoAccountNo) + QStringLiteral("/LmData.mdb");
        if (!QFileInfo::exists(demoPath))
            copyTemplate(templatePath, demoPath);
        buildDirectory(directoryPath, true);
    }

    if (!QFileInfo::exists(root.filePath(QStringLiteral("Client/System"))))
        writeDemoScript(root.filePath(QStringLiteral("Client/demo.txt")));
}

} // namespace lm::schema
