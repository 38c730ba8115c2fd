#pragma once

#include "server/engine/SqlEngine.h"

#include <QString>

#include <memory>

namespace lm::server {

class AccountSetOperations;
class ServerContext;

// How far a session has come: what it may do follows from it (SessionState::require()).
enum class SessionStage {
    Connected,          // after the handshake
    AccountSetChosen,   // ConnectAct named an account set
    LoggedIn,           // a user of that account set logged in
};

// What a client asks of its session, as far as the stage it needs goes.
enum class SessionCall {
    AccountSets,   // listing, creating, renaming, deleting, backing up, restoring; administrator
    ServerClock,   // GetServerDate, GetServerDateTime
    GetAccounts,
    ConnectAct,
    UserList,      // the user list of the chosen account set (pAppUser's own query, no password)
    Login,
    Fetch,
    FetchMore,
    CloseCursor,
    Apply,
    Execute,
    Batch,
    SetFilter,
};

// What the two halves of one client's session (Session, AccountSetSession) share: the
// server, what the client has chosen and proved so far, and the account directory.
class SessionState
{
public:
    SessionState(ServerContext &context, const QString &peer) : context(context), peer(peer) {}

    ServerContext &context;
    const QString peer;                    // the client's address, for the log
    QString accountCode;                   // chosen with ConnectAct, as the directory spells it; empty before
    QString userCode;                      // logged in on accountCode; empty before
    bool administratorAuthorized = false;  // the administrator password was given
    int loginFailures = 0;                 // on this connection
    int administratorFailures = 0;         // wrong administrator passwords, on this connection

    SessionStage stage() const;
    // Refuses a call the stage does not allow with a DataError naming what is missing.
    void require(SessionCall call) const;

    // Writes a failed or refused call (what) with its message to the server's log, naming the
    // client, the account set and the user: "出错：apply，来自 10.0.0.5，帐套 001，用户 SYS：磁盘已满（...）".
    void logFailure(const QString &what, const QString &message);
    // Writes an account-set operation that succeeded: "帐套操作：新建帐套 002，来自 10.0.0.5".
    void logOperation(const QString &operation);

    // One more failed password guess (a login or the administrator password) counted in
    // failures: logged as what with the client's address and the count ("…，来自 10.0.0.5（本连接第
    // 3 次）"); the last one allowed (ServerLimits::MaxLoginFailures) ends the connection with
    // a SessionClosed carrying closing; the others are answered after a delay growing with
    // the count, so that guessing is slow.
    void passwordFailed(int &failures, const QString &what, const QString &closing);

    // The account-set operations, through this session's directory.
    AccountSetOperations accountSetOperations();

    // The account directory, opened on first use.
    SqlConnection &directory();

private:
    std::unique_ptr<SqlConnection> m_directory;
};

} // namespace lm::server
