/*
 * Sends each account-set call through ClientConnection::run on whichever session is current at
 * that moment. Each call picks whether it may be sent again after a reconnect. A backup or restore
 * must run in order on one session: begin, then chunks, then end or finish. The later steps use
 * Repeat::Never, so a break in the middle throws ConnectionError and the transfer has to begin
 * again.
 */
#include "client/data/ConnectionAccountSets.h"

#include "client/data/ClientConnection.h"

namespace lm::client {

using Repeat = ClientConnection::Repeat;

// Reading the list, starting a transfer and authorizing go again on a new session; changes
// only when they were never sent; the steps of a transfer belong to the session that began it.

QList<remote::AccountSetInfo> ConnectionAccountSets::listAccountSets()
{
    QList<remote::AccountSetInfo> rows;
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { rows = s.accountSets().listAccountSets(); });
    return rows;
}

void ConnectionAccountSets::createAccountSet(const remote::AccountSetInfo &info)
{
    // Unsent: if the link breaks after sending, the server may already have created the set, so
    // the call fails instead of creating it twice.
    m_connection.run(Repeat::Unsent, [&](remote::ServedSession &s) { s.accountSets().createAccountSet(info); });
}

void ConnectionAccountSets::renameAccountSet(const QString &code, const QString &newName)
{
    m_connection.run(Repeat::Unsent, [&](remote::ServedSession &s) { s.accountSets().renameAccountSet(code, newName); });
}

void ConnectionAccountSets::deleteAccountSet(const QString &code)
{
    m_connection.run(Repeat::Unsent, [&](remote::ServedSession &s) { s.accountSets().deleteAccountSet(code); });
}

qint64 ConnectionAccountSets::beginBackup(const QString &code)
{
    qint64 size = 0;
    // Starting again on a new session opens a fresh transfer there, so repeating it is harmless.
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { size = s.accountSets().beginBackup(code); });
    return size;
}

QByteArray ConnectionAccountSets::backupChunk(qint64 offset, int maxBytes)
{
    QByteArray bytes;
    // The offset belongs to the transfer begun on the lost session; a new session has no such
    // transfer.
    m_connection.run(Repeat::Never, [&](remote::ServedSession &s) { bytes = s.accountSets().backupChunk(offset, maxBytes); });
    return bytes;
}

void ConnectionAccountSets::endBackup()
{
    m_connection.run(Repeat::Never, [](remote::ServedSession &s) { s.accountSets().endBackup(); });
}

void ConnectionAccountSets::beginRestore(const remote::AccountSetInfo &target)
{
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { s.accountSets().beginRestore(target); });
}

void ConnectionAccountSets::restoreChunk(const QByteArray &bytes)
{
    m_connection.run(Repeat::Never, [&](remote::ServedSession &s) { s.accountSets().restoreChunk(bytes); });
}

void ConnectionAccountSets::finishRestore()
{
    m_connection.run(Repeat::Never, [](remote::ServedSession &s) { s.accountSets().finishRestore(); });
}

void ConnectionAccountSets::authorizeAdministrator(const QString &password)
{
    // Repeated on a new session, which has to be authorized afresh.
    m_connection.run(Repeat::Always, [&](remote::ServedSession &s) { s.accountSets().authorizeAdministrator(password); });
}

} // namespace lm::client
