#pragma once

#include "platform/remote/RemoteClient.h"

#include <memory>

namespace lm::testing {

// A client of a real LmServer on the loopback, as the end-to-end tests use it.
inline std::unique_ptr<lm::remote::RemoteClient> connectedClient(quint16 port)
{
    auto client = std::make_unique<lm::remote::RemoteClient>();
    client->connectToServer(QStringLiteral("127.0.0.1"), port);
    return client;
}

inline QVariant connectAct(lm::remote::RemoteClient &client, const QString &code)
{
    return client.call(lm::remote::Module::Datas, QStringLiteral("ConnectAct"), {QString(), code, QString(), QString()});
}

// A client logged in on account set code; throws DataError when that fails.
inline std::unique_ptr<lm::remote::RemoteClient> loggedInClient(quint16 port, const QString &code = QStringLiteral("001"),
                                                                const QString &user = QStringLiteral("SYS"),
                                                                const QString &password = QString())
{
    auto client = connectedClient(port);
    if (connectAct(*client, code).toInt() != 0)
        throw DataError(QStringLiteral("ConnectAct %1 failed").arg(code));
    if (client->login(user, password).outcome != lm::remote::LoginResult::LoggedIn)
        throw DataError(QStringLiteral("%1 could not log in").arg(user));
    return client;
}

inline lm::remote::FetchRequest fetchOf(const QString &provider, const QString &commandText = QString())
{
    lm::remote::FetchRequest request;
    request.provider = provider;
    request.commandText = commandText;
    return request;
}

inline lm::remote::ExecuteRequest executeOf(const QString &commandText)
{
    lm::remote::ExecuteRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = commandText;
    return request;
}

} // namespace lm::testing
