// LmClient's trust in its server, against a real LmServer: the first connection shows the
// server's fingerprint and records it beside SysConfig.ini once the user agrees; a server
// whose key has changed stops the connection with both fingerprints and what to do; a store
// that cannot be written is named as such.

#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/shell/ServerTrustPrompt.h"
#include "platform/testing/ScriptedMessages.h"
#include "server/app/testing/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace lm;

namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

client::ConnectResult connectOnce(const client::ClientPaths &paths, const QString &storeFile = {})
{
    client::ClientConnection connection;
    connection.setServerTrust(shell::promptingServerTrust(storeFile.isEmpty() ? paths.knownServersFile() : storeFile));
    return client::connectFromSysConfig(connection, paths.sysConfigFile());
}

void writeSysConfig(const client::ClientPaths &paths, quint16 port)
{
    QDir().mkpath(paths.clientDir());
    QFile config(paths.sysConfigFile());
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("[hostname]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(port).toLatin1());
}

} // namespace

class ShellServerTrustTest : public QObject
{
    Q_OBJECT

private slots:
    void firstUseIsConfirmedAndAChangedKeyStops()
    {
        testing::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const quint16 port = server.port();
        const client::ClientPaths paths(server.root());
        writeSysConfig(paths, port);
        const QString name = QStringLiteral("127.0.0.1:%1").arg(port);
        const QString first = server.fingerprint();
        const QString question = shell::firstUseQuestion(name, first);
        QVERIFY(question.contains(first.left(39) + QStringLiteral(":\n") + first.mid(40)));

        testing::ScriptedMessages messages;
        // Declined: not connected, nothing recorded.
        messages.answer(widgets::MessageButton::No);
        client::ConnectResult result = connectOnce(paths);
        QVERIFY(!result.connected);
        QCOMPARE(messages.texts(), QStringList{question});
        QCOMPARE(messages.last().title, QStringLiteral("服务器证书"));
        QCOMPARE(result.message, QStringLiteral("没有信任服务器 %1 的证书，未连接").arg(name));
        QVERIFY(!QFile::exists(paths.knownServersFile()));

        // Accepted: connected and recorded beside SysConfig.ini; not asked again.
        messages.clear();
        messages.answer(widgets::MessageButton::Yes);
        QVERIFY2(connectOnce(paths).connected, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QCOMPARE(messages.texts(), QStringList{question});
        QCOMPARE(QFileInfo(paths.knownServersFile()).absolutePath(), QFileInfo(paths.sysConfigFile()).absolutePath());
        QCOMPARE(readAll(paths.knownServersFile()), name + QLatin1Char(' ') + first + QLatin1Char('\n'));
        messages.clear();
        QVERIFY(connectOnce(paths).connected);
        QVERIFY(messages.texts().isEmpty());

        // The server comes back with a new key: refused, and the user is told why.
        QVERIFY(server.stop());
        QVERIFY(QFile::remove(server.root() + QStringLiteral("/Server/LmServer.key")));
        QVERIFY(QFile::remove(server.root() + QStringLiteral("/Server/LmServer.crt")));
        QVERIFY2(server.start({}, {QStringLiteral("--port"), QString::number(port)}), qPrintable(server.errorString()));
        result = connectOnce(paths);
        QVERIFY(!result.connected);
        QVERIFY(messages.texts().isEmpty());
        for (const QString &part : {first, server.fingerprint(), QDir::toNativeSeparators(paths.knownServersFile())})
            QVERIFY2(result.message.contains(part), qPrintable(result.message));
        QVERIFY2(!result.message.contains(QStringLiteral("SysConfig.ini")), qPrintable(result.message));
        QCOMPARE(readAll(paths.knownServersFile()), name + QLatin1Char(' ') + first + QLatin1Char('\n'));
    }

    // The user trusts the server but its fingerprint cannot be kept: the message names the
    // store, not the server's address.
    void aStoreThatCannotBeWrittenIsNamed()
    {
        testing::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const client::ClientPaths paths(server.root());
        writeSysConfig(paths, server.port());
        const QString blocker = server.root() + QStringLiteral("/not a folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString store = blocker + QStringLiteral("/KnownServers.txt");

        testing::ScriptedMessages messages;
        messages.answer(widgets::MessageButton::Yes);
        const client::ConnectResult result = connectOnce(paths, store);
        QVERIFY(!result.connected);
        QVERIFY2(result.message.startsWith(QStringLiteral("无法记录服务器 127.0.0.1:%1 的证书指纹：无法写入 %2")
                                               .arg(server.port())
                                               .arg(QDir::toNativeSeparators(store))),
                 qPrintable(result.message));
        QVERIFY2(!result.message.contains(QStringLiteral("SysConfig.ini")), qPrintable(result.message));
    }
};

QTEST_MAIN(ShellServerTrustTest)
#include "tst_shell_server_trust.moc"
