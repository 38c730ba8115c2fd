#include "client/data/ClientConnection.h"

#include "client/data/AppContext.h"
#include "client/data/SysConfig.h"
#include "platform/core/ComputerName.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteClient.h"
#include "platform/remote/ServerTrust.h"

#include <QFileInfo>

namespace lm::client {

namespace {

int connectActOn(remote::ServedSession &session, const QString &accountNo)
{
    const QVariant result = session.data().call(remote::Module::Datas, QStringLiteral("ConnectAct"),
                                                {QString(), accountNo, QString(), QString()});
    bool ok = false;
    const int value = result.toInt(&ok);
    return ok ? value : -1;
}

// A call that was not sent again on the new session: the user gives the command again.
// Unsaved rows are still pending in their datasets, since a failed apply changes none of them.
// The write never reached the server.
QString notRepeated(const QString &reason)
{
    return QStringLiteral("与服务器的连接已断开，已重新连接，但刚才的操作没有完成，请再执行一次"
                          "（未保存的修改仍然保留）。\n%1")
        .arg(reason);
}

// The write was sent and its reply lost: the server may have carried it out.
QString outcomeUnknown(const QString &reason)
{
    return QStringLiteral("与服务器的连接已断开，已重新连接，但不知道刚才的操作是否已在服务器上完成。"
                          "请在列表或报表里查看它是否已经保存，再决定是否重做（未保存的修改仍然保留）。\n%1")
        .arg(reason);
}

} // namespace

ClientConnection::ClientConnection(Connector connector)
    : m_connector(std::move(connector))
    , m_port(remote::DefaultPort)
{
}

ClientConnection::~ClientConnection() = default;

void ClientConnection::open()
{
    if (!m_session) {
        m_session = connectSession();
        ++m_sessionNumber;
    }
}

void ClientConnection::close()
{
    m_session.reset();
    m_accountNo.clear();
    m_loggedIn = false;
    m_lost = false;
}

remote::ServedSession &ClientConnection::session() const
{
    if (!m_session)
        throw ConnectionError(QStringLiteral("没有连接到服务器"));
    return *m_session;
}

int ClientConnection::connectAct(const QString &accountNo)
{
    int result = -1;
    run(Repeat::Always, [&](remote::ServedSession &session) { result = connectActOn(session, accountNo); });
    if (result == 0) {
        m_accountNo = accountNo;
        setLoggedIn(false);
    }
    return result;
}

void ClientConnection::rememberFilter(remote::Module module, const QString &dataset, const QString &text)
{
    if (text.isEmpty())
        m_filters.remove({module, dataset.toLower()});
    else
        m_filters.insert({module, dataset.toLower()}, text);
}

QString ClientConnection::reconnectedNotice()
{
    return QStringLiteral("与服务器的连接已断开，已重新连接。");
}

// Which calls go again on the new session. Reads and the session's own set-up (fetch, module
// methods, ConnectAct, login, the account-set list) are sent again whenever the link broke:
// twice gives what once gives. A write (apply, execute, batch, account-set changes) is sent
// again only when the link was known broken before it was sent, for then the server never saw
// it; when the link breaks after sending, the server may have carried the write out and only
// the reply was lost, and sending it again could write it twice. Such a write fails with a
// message: the rows stay pending, and the user saves again once the data shows what happened.
void ClientConnection::run(Repeat repeat, const std::function<void(remote::ServedSession &)> &call)
{
    if (lost()) {
        reconnect();
        if (repeat == Repeat::Never)
            throw ConnectionError(notRepeated(QStringLiteral("原来的会话已随断开的连接结束。")));
        call(*m_session);
        if (m_notice)
            m_notice(reconnectedNotice());
        return;
    }
    remote::ServedSession &current = session();
    try {
        call(current);
        return;
    } catch (const ConnectionError &e) {
        reconnect();
        if (repeat != Repeat::Always)
            throw ConnectionError(outcomeUnknown(e.message()));
    }
    call(*m_session);
    if (m_notice)
        m_notice(reconnectedNotice());
}

// Makes the session again as it stood: a new connection, the remembered account set, the
// login with what AppContext holds. Until this succeeds, every call tries it again.
void ClientConnection::reconnect()
{
    m_lost = true;
    m_session.reset();
    m_session = connectSession();
    ++m_sessionNumber;
    if (!m_accountNo.isEmpty() && connectActOn(*m_session, m_accountNo) != 0)
        throw ConnectionError(QStringLiteral("已重新连接服务器 %1:%2，但无法打开帐套 %3")
                                  .arg(m_host).arg(m_port).arg(m_accountNo));
    if (m_loggedIn) {
        const AppContext &context = appContext();
        const remote::LoginResult result = m_session->data().login(context.UserCode, context.UserPassword);
        if (result.outcome != remote::LoginResult::LoggedIn)
            throw ConnectionError(QStringLiteral("已重新连接服务器 %1:%2，但操作员 %3 不能再次登录")
                                      .arg(m_host).arg(m_port).arg(context.UserCode));
        // The windows' filters hold on the new session as they did on the old one.
        for (auto filter = m_filters.cbegin(); filter != m_filters.cend(); ++filter)
            m_session->data().call(filter.key().first, QStringLiteral("SetFilter"), {filter.key().second, filter.value()});
    }
    m_lost = false;
}

std::unique_ptr<remote::ServedSession> ClientConnection::connectSession()
{
    if (m_connector)
        return m_connector(m_host, m_port);
    if (!m_trust)
        m_trust = std::make_shared<remote::ServerTrust>();
    auto client = std::make_unique<remote::RemoteClient>();
    client->setPlainTcp(m_plainTcp);
    client->setServerTrust(m_trust);
    client->connectToServer(m_host, m_port);
    return client;
}

ConnectResult connectFromSysConfig(ClientConnection &connection, const QString &sysConfigFile)
{
    if (!QFileInfo::exists(sysConfigFile))
        SysConfig::writeHost(sysConfigFile, GetLocalComputerName());
    connection.setHost(SysConfig::readHost(sysConfigFile));
    connection.setPort(SysConfig::readPort(sysConfigFile));
    connection.close();
    try {
        connection.open();
    } catch (const remote::UntrustedServer &e) {
        // The address is right: what stands in the way is the server's certificate.
        return {false, e.message()};
    } catch (const remote::TrustNotRecorded &e) {
        // The server was reached and trusted; this computer could not keep that.
        return {false, e.message()};
    } catch (const DataError &e) {
        return {false, QStringLiteral("找不到服务器 %1:%2，请检查本软件包安装目录下面的SysConfig.ini配置文件！\n%3")
                           .arg(connection.host()).arg(connection.port()).arg(e.message())};
    }
    if (!connection.isOpen()) {
        connection.close();
        return {false, QStringLiteral("连接服务器 %1:%2 错误！").arg(connection.host()).arg(connection.port())};
    }
    return {true, {}};
}

} // namespace lm::client
