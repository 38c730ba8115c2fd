/*
 * Serves one client's account-set requests on top of its SessionState. Every operation goes
 * through operations(), which checks the session's SessionCall::AccountSets requirement each time.
 * Changes pass checkAllowed() first and are logged only after they succeed. A backup runs through
 * begin, chunk reads and end, and a restore through begin with a target, appended chunks and
 * finish. At most one of each is kept per session, in m_backup and m_restore, and beginning one
 * discards the previous one.
 */
#include "server/modules/AccountSetSession.h"

#include "server/modules/AccountSetOperations.h"
#include "server/modules/AccountSetTransfers.h"
#include "server/modules/ServerContext.h"
#include "server/modules/SessionState.h"

namespace lm::server {

using namespace lm::remote;

AccountSetSession::AccountSetSession(SessionState &state)
    : m_state(state)
{
}

AccountSetSession::~AccountSetSession() = default;

// Built for each request, so the session requirement is checked on every operation, not once per
// session.
AccountSetOperations AccountSetSession::operations()
{
    m_state.require(SessionCall::AccountSets);
    return m_state.accountSetOperations();
}

void AccountSetSession::checkAllowed(Administration operation, const QString &code)
{
    // The logged-in account counts only when a user is logged in. Otherwise an empty code is
    // passed, which refuses a backup when no administrator password is set.
    const QString loggedInOn = m_state.userCode.isEmpty() ? QString() : m_state.accountCode;
    checkAdministration(operation, m_state.context.administratorPassword(),
                        m_state.administratorAuthorized, loggedInOn, code);
}

QList<AccountSetInfo> AccountSetSession::listAccountSets()
{
    return operations().list();
}

void AccountSetSession::createAccountSet(const AccountSetInfo &info)
{
    checkAllowed(Administration::Create, info.code);
    operations().create(info);
    m_state.logOperation(QStringLiteral("新建帐套 %1（%2）").arg(info.code, info.name));
}

void AccountSetSession::renameAccountSet(const QString &code, const QString &newName)
{
    checkAllowed(Administration::Rename, code);
    operations().rename(code, newName);
    m_state.logOperation(QStringLiteral("帐套 %1 改名为 %2").arg(code, newName));
}

void AccountSetSession::deleteAccountSet(const QString &code)
{
    checkAllowed(Administration::Delete, code);
    operations().remove(code);
    m_state.logOperation(QStringLiteral("删除帐套 %1").arg(code));
}

qint64 AccountSetSession::beginBackup(const QString &code)
{
    // The previous snapshot is dropped first, so a refused or failed backup leaves none under way.
    m_backup.reset();
    checkAllowed(Administration::Backup, code);
    m_backup = operations().backup(code);
    m_state.logOperation(QStringLiteral("备份帐套 %1（%2 字节）").arg(code).arg(m_backup->size()));
    return m_backup->size();
}

QByteArray AccountSetSession::backupChunk(qint64 offset, int maxBytes)
{
    if (!m_backup)
        throw DataError(QStringLiteral("没有进行中的备份"));
    return m_backup->read(offset, maxBytes);
}

void AccountSetSession::endBackup()
{
    m_backup.reset();
}

void AccountSetSession::beginRestore(const AccountSetInfo &target)
{
    // Any earlier upload is dropped, and the target is checked before the upload object exists, so
    // a refused target makes no working folder.
    m_restore.reset();
    checkAllowed(Administration::Restore, target.code);
    operations().checkRestoreTarget(target);
    m_restore = std::make_unique<RestoreUpload>(m_state.context.paths());
    m_restoreTarget = target;
}

void AccountSetSession::restoreChunk(const QByteArray &bytes)
{
    if (!m_restore)
        throw DataError(QStringLiteral("没有进行中的帐套恢复"));
    try {
        m_restore->append(bytes);
    } catch (const DataError &) {
        // A refused piece ends the upload: its file is gone, and a new attempt starts again.
        m_restore.reset();
        throw;
    }
}

void AccountSetSession::finishRestore()
{
    if (!m_restore)
        throw DataError(QStringLiteral("没有进行中的帐套恢复"));
    // The upload is used up whatever the outcome; a new attempt starts again.
    const std::unique_ptr<RestoreUpload> upload = std::move(m_restore);
    // upload is destroyed when this returns or throws, taking its temporary folder with it, and
    // m_restore is already empty either way.
    operations().restore(m_restoreTarget, upload->finish());
    m_state.logOperation(QStringLiteral("恢复帐套 %1（%2）").arg(m_restoreTarget.code, m_restoreTarget.name));
}

void AccountSetSession::authorizeAdministrator(const QString &password)
{
    m_state.require(SessionCall::AccountSets);
    const AdministratorPassword &administrator = m_state.context.administratorPassword();
    // Without a password set, every text is accepted, but nothing is proved: a backup still
    // needs a login on its account set.
    if (!administrator.isSet())
        return;
    if (administrator.verify(password)) {
        // The authorization lasts for the rest of this session.
        m_state.administratorAuthorized = true;
        return;
    }
    // Guessing is slowed, and ended, as for logins.
    m_state.passwordFailed(m_state.administratorFailures, QStringLiteral("管理员密码错误"),
                           QStringLiteral("管理员密码错误次数过多，连接已关闭"));
    throw DataError(QStringLiteral("管理员密码错误"));
}

} // namespace lm::server
