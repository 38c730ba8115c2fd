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

AccountSetOperations AccountSetSession::operations()
{
    return AccountSetOperations(m_state.context.paths(), m_state.directory(), m_state.context.usage());
}

QList<AccountSetInfo> AccountSetSession::listAccountSets()
{
    return operations().list();
}

void AccountSetSession::createAccountSet(const AccountSetInfo &info)
{
    operations().create(info);
}

void AccountSetSession::renameAccountSet(const QString &code, const QString &newName)
{
    operations().rename(code, newName);
}

void AccountSetSession::deleteAccountSet(const QString &code)
{
    operations().remove(code);
}

qint64 AccountSetSession::beginBackup(const QString &code)
{
    m_backup.reset();
    m_backup = std::make_unique<BackupSnapshot>(m_state.context.paths(), code);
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
    m_restore.reset();
    operations().checkRestoreTarget(target);
    m_restore = std::make_unique<RestoreUpload>(m_state.context.paths());
    m_restoreTarget = target;
}

void AccountSetSession::restoreChunk(const QByteArray &bytes)
{
    if (!m_restore)
        throw DataError(QStringLiteral("没有进行中的帐套恢复"));
    m_restore->append(bytes);
}

void AccountSetSession::finishRestore()
{
    if (!m_restore)
        throw DataError(QStringLiteral("没有进行中的帐套恢复"));
    // The upload is used up whatever the outcome; a new attempt starts again.
    const std::unique_ptr<RestoreUpload> upload = std::move(m_restore);
    operations().restore(m_restoreTarget, upload->finish());
}

void AccountSetSession::authorizeAdministrator(const QString &)
{
    // The server has no administrator password of its own yet: every text is the right one.
    m_state.administratorAuthorized = true;
}

} // namespace lm::server
