/*
 * Tracks how far one client's session has come and gates calls on it: stage() derives the stage
 * from whether accountCode and userCode are set, and require() compares it with the stage each
 * SessionCall needs. It also writes the session's failures and operations to the server log with
 * the client's address, counts and slows wrong password guesses, and opens the account directory
 * once per session.
 */
#include "server/modules/SessionState.h"

#include "platform/remote/Protocol.h"
#include "server/modules/AccountSetOperations.h"
#include "server/modules/ServerContext.h"

#include <QThread>

namespace lm::server {

namespace {

// The stage each call needs (docs/security.md, "What a connection may do").
struct Need
{
    SessionCall call;
    SessionStage stage;
};

// Calls missing from this table fall back to LoggedIn in stageNeeded.
constexpr Need kNeeds[] = {
    {SessionCall::AccountSets, SessionStage::Connected},
    {SessionCall::ServerClock, SessionStage::Connected},
    {SessionCall::GetAccounts, SessionStage::Connected},
    {SessionCall::ConnectAct, SessionStage::Connected},
    {SessionCall::UserList, SessionStage::AccountSetChosen},
    {SessionCall::Login, SessionStage::AccountSetChosen},
    {SessionCall::Fetch, SessionStage::LoggedIn},
    {SessionCall::FetchMore, SessionStage::LoggedIn},
    {SessionCall::CloseCursor, SessionStage::LoggedIn},
    {SessionCall::Apply, SessionStage::LoggedIn},
    {SessionCall::Execute, SessionStage::LoggedIn},
    {SessionCall::Batch, SessionStage::LoggedIn},
    {SessionCall::SetFilter, SessionStage::LoggedIn},
};

SessionStage stageNeeded(SessionCall call)
{
    for (const Need &need : kNeeds) {
        if (need.call == call)
            return need.stage;
    }
    return SessionStage::LoggedIn;
}

} // namespace

SessionStage SessionState::stage() const
{
    // A user code counts first; the >= in require relies on Connected, AccountSetChosen and
    // LoggedIn being declared in that order.
    if (!userCode.isEmpty())
        return SessionStage::LoggedIn;
    return accountCode.isEmpty() ? SessionStage::Connected : SessionStage::AccountSetChosen;
}

void SessionState::require(SessionCall call) const
{
    const SessionStage reached = stage();
    if (reached >= stageNeeded(call))
        return;
    // For example, a Fetch at AccountSetChosen falls short of LoggedIn and gets the "log in first"
    // message, while any shortfall at Connected asks for an account set.
    throw DataError(reached == SessionStage::Connected ? QStringLiteral("请先选择帐套") : QStringLiteral("请先登录"));
}

void SessionState::logFailure(const QString &what, const QString &message)
{
    QString who = QStringLiteral("来自 ") + peer;
    if (!accountCode.isEmpty())
        who += QStringLiteral("，帐套 ") + accountCode;
    if (!userCode.isEmpty())
        who += QStringLiteral("，用户 ") + userCode;
    context.log().addStatement(QStringLiteral("出错：%1，%2：%3").arg(what, who, message));
}

void SessionState::logOperation(const QString &operation)
{
    context.log().addStatement(QStringLiteral("帐套操作：%1，来自 %2").arg(operation, peer));
}

void SessionState::passwordFailed(int &failures, const QString &what, const QString &closing)
{
    // The count is raised before logging, so the log shows the number of this attempt.
    ++failures;
    context.log().addStatement(QStringLiteral("%1，来自 %2（本连接第 %3 次）").arg(what, peer, QString::number(failures)));
    if (failures >= ServerLimits::MaxLoginFailures)
        throw lm::remote::SessionClosed(closing);
    // The delay grows linearly up to the cap, e.g. a step of 500 ms and two failures give 1000 ms;
    // a step of 0 means no sleep. The thread serving this connection sleeps.
    const qint64 delay = qMin<qint64>(qint64(context.limits().loginDelayStepMs) * failures, ServerLimits::MaxLoginDelayMs);
    if (delay > 0)
        QThread::msleep(delay);
}

AccountSetOperations SessionState::accountSetOperations()
{
    return AccountSetOperations(context.paths(), directory(), context.usage(), context.databases());
}

SqlConnection &SessionState::directory()
{
    if (!m_directory) {
        // Opened once and kept for the session's lifetime, with the server's statement timeout.
        m_directory = context.databases().openDirectory();
        m_directory->setStatementTimeout(context.limits().statementTimeoutMs);
    }
    return *m_directory;
}

} // namespace lm::server
