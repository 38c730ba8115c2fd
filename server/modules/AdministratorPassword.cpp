#include "server/modules/AdministratorPassword.h"

#include "server/modules/AccountSetMessages.h"
#include "server/modules/SameBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSettings>

namespace lm::server {

namespace {

const QString AlgorithmKey = QStringLiteral("Administrator/Algorithm");
const QString IterationsKey = QStringLiteral("Administrator/Iterations");
const QString SaltKey = QStringLiteral("Administrator/Salt");
const QString DerivedKey = QStringLiteral("Administrator/Key");
const QString Pbkdf2Sha256 = QStringLiteral("PBKDF2-SHA256");
// Bounds a damaged or hostile settings file cannot push a check past.
constexpr int MaxIterations = 10'000'000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int bytes)
{
    // One spelling per text, whichever way an input method composed it.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                              password.normalized(QString::NormalizationForm_C).toUtf8(), salt,
                                              iterations, quint64(bytes));
}

QByteArray randomSalt()
{
    quint32 words[(AdministratorPassword::SaltBytes + 3) / 4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), AdministratorPassword::SaltBytes);
}

QString writeFailed(const QString &file, const QString &cause)
{
    return QStringLiteral("无法保存服务器管理员密码到 %1：%2").arg(QDir::toNativeSeparators(file), cause);
}

} // namespace

AdministratorPassword::AdministratorPassword(const QString &settingsFile)
    : m_settingsFile(settingsFile)
{
}

bool AdministratorPassword::isSet() const
{
    // A file the server cannot read (made by another user, damaged) counts as holding a
    // password that nothing verifies: it opens nothing.
    if (QFileInfo::exists(m_settingsFile) && !QFile(m_settingsFile).open(QIODevice::ReadOnly))
        return true;
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    return settings.status() != QSettings::NoError || settings.contains(DerivedKey);
}

bool AdministratorPassword::verify(const QString &password) const
{
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    const QByteArray salt = QByteArray::fromBase64(settings.value(SaltKey).toString().toLatin1());
    const QByteArray key = QByteArray::fromBase64(settings.value(DerivedKey).toString().toLatin1());
    bool ok = false;
    const int iterations = settings.value(IterationsKey).toInt(&ok);
    if (settings.value(AlgorithmKey).toString() != Pbkdf2Sha256 || !ok || iterations < 1
        || iterations > MaxIterations || salt.isEmpty() || key.size() < KeyBytes)
        return false;
    return sameBytes(derive(password, salt, iterations, int(key.size())), key);
}

void AdministratorPassword::set(const QString &password)
{
    const QFileInfo info(m_settingsFile);
    if (!QDir().mkpath(info.absolutePath()))
        throw DataError(writeFailed(m_settingsFile, QStringLiteral("无法建立目录")));
    // Readable by the server's user only before anything is in it; the settings are then
    // rewritten through a file that keeps these permissions.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!info.exists()) {
        QFile file(m_settingsFile);
        if (!file.open(QIODevice::WriteOnly, ownerOnly))
            throw DataError(writeFailed(m_settingsFile, file.errorString()));
    }
    QSettings settings(m_settingsFile, QSettings::IniFormat);
    if (password.isEmpty()) {
        settings.remove(QStringLiteral("Administrator"));
    } else {
        const QByteArray salt = randomSalt();
        settings.setValue(AlgorithmKey, Pbkdf2Sha256);
        settings.setValue(IterationsKey, Iterations);
        settings.setValue(SaltKey, QString::fromLatin1(salt.toBase64()));
        settings.setValue(DerivedKey, QString::fromLatin1(derive(password, salt, Iterations, KeyBytes).toBase64()));
    }
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw DataError(writeFailed(m_settingsFile, QStringLiteral("写入失败")));
    QFile::setPermissions(m_settingsFile, ownerOnly);
}

AdministratorPasswordNeeded::AdministratorPasswordNeeded()
    : AdministratorPasswordRequired(AccountSetMessages::AdministratorPasswordNeeded)
{
}

void checkAdministration(Administration operation, const AdministratorPassword &password,
                         bool administratorAuthorized, const QString &loggedInCode, const QString &targetCode)
{
    if (password.isSet()) {
        if (!administratorAuthorized)
            throw AdministratorPasswordNeeded();
        return;
    }
    // A backup holds every password of its account set: without an administrator, only
    // someone who could log in to the set may take it away.
    if (operation == Administration::Backup
        && (loggedInCode.isEmpty() || loggedInCode.compare(targetCode, Qt::CaseInsensitive) != 0))
        throw DataError(AccountSetMessages::BackupNeedsLogin);
}

} // namespace lm::server
