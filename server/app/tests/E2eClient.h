#pragma once

#include "platform/remote/RemoteClient.h"
#include "server/app/testing/ServerProcess.h"

#include <QProcess>
#include <QTemporaryDir>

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

// What a run of a command-line tool gave: its exit status (-1 when it crashed) and output.
struct ToolRun
{
    int status = -1;
    QString out;
    QString err;
};

// lmsql against the server on port, with args and standard input. Each run has a
// configuration folder of its own: the servers it trusts are never the user's.
inline ToolRun lmsql(quint16 port, const QStringList &args, const QByteArray &input = {})
{
    QTemporaryDir configuration;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configuration.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(ServerProcess::buildProgram(QStringLiteral("lmsql")),
                  QStringList{QStringLiteral("--port"), QString::number(port)} + args);
    process.waitForStarted(10000);
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace lm::testing
