#include "client/data/ClientConnection.h"

#include "client/data/SysConfig.h"
#include "platform/core/ComputerName.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteClient.h"

#include <QFileInfo>

namespace lm::client {

ClientConnection::ClientConnection(Connector connector)
    : m_connector(std::move(connector))
    , m_port(remote::DefaultPort)
{
}

ClientConnection::~ClientConnection() = default;

void ClientConnection::open()
{
    if (!m_session)
        m_session = m_connector(m_host, m_port);
}

void ClientConnection::close()
{
    m_session.reset();
}

remote::ServedSession &ClientConnection::session() const
{
    if (!m_session)
        throw ConnectionError(QStringLiteral("没有连接到服务器"));
    return *m_session;
}

int ClientConnection::connectAct(const QString &accountNo)
{
    const QVariant result = session().data().call(remote::Module::Datas, QStringLiteral("ConnectAct"),
                                           {QString(), accountNo, QString(), QString()});
    bool ok = false;
    const int value = result.toInt(&ok);
    return ok ? value : -1;
}

ClientConnection::Connector ClientConnection::tcpConnector()
{
    return [](const QString &host, quint16 port) -> std::unique_ptr<remote::ServedSession> {
        auto client = std::make_unique<remote::RemoteClient>();
        client->connectToServer(host, port);
        return client;
    };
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
    } catch (const DataError &) {
        return {false, QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！")};
    }
    if (!connection.isOpen()) {
        connection.close();
        return {false, QStringLiteral("连接服务器错误！")};
    }
    return {true, {}};
}

} // namespace lm::client
