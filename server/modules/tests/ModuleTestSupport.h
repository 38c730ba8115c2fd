#pragma once

#include "platform/remote/ServedSession.h"
#include "platform/testing/ErrorText.h"
#include "schema/SchemaBuilder.h"
#include "server/app/testing/TestBooks.h"
#include "server/modules/ClientSession.h"
#include "server/modules/ServerContext.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace lm::server::testing {

using lm::testing::errorOf;

// A fresh install root (template, directory with the demo account set "001") and the server
// context on it, its books on the engine under test.
struct TestInstall
{
    TestInstall()
    {
        lm::schema::createInstallRoot(dir.path());
        books = std::make_unique<lm::testing::TestBooks>(dir.path());
        context = std::make_unique<ServerContext>(dir.path(), ServerLimits{}, books->databases());
    }
    QString dataPath(const QString &relative = QString()) const
    {
        return dir.filePath(QStringLiteral("Server/data/") + relative);
    }

    QTemporaryDir dir;
    std::unique_ptr<lm::testing::TestBooks> books;
    std::unique_ptr<ServerContext> context;
};

inline RowSet fetch(lm::remote::ServedSession &session, const QString &provider, const QString &text = {},
                    const QVariantMap &params = {}, lm::remote::Module module = lm::remote::Module::Datas)
{
    lm::remote::FetchRequest request;
    request.module = module;
    request.provider = provider;
    request.commandText = text;
    request.params = params;
    return lm::remote::fetchAll(session.data(), request);
}

inline qint64 execute(lm::remote::ServedSession &session, const QString &text, const QVariantMap &params = {},
                      const QString &provider = QStringLiteral("pTmp"),
                      lm::remote::Module module = lm::remote::Module::Datas)
{
    lm::remote::ExecuteRequest request;
    request.module = module;
    request.provider = provider;
    request.commandText = text;
    request.params = params;
    return session.data().execute(request);
}

inline bool connectAct(lm::remote::ServedSession &session, const QString &code)
{
    return session.data().call(lm::remote::Module::Datas, QStringLiteral("ConnectAct"), {QString(), code, QString(), QString()})
               .toInt()
        == 0;
}

// A session on account set code, logged in as SYS (the template's user, without a password).
inline std::unique_ptr<ClientSession> loggedInSession(ServerContext &context, const QString &code)
{
    auto session = context.newSession();
    if (!connectAct(*session, code))
        qFatal("ConnectAct failed");
    if (session->data().login(QStringLiteral("SYS"), QString()).outcome != lm::remote::LoginResult::LoggedIn)
        qFatal("SYS could not log in");
    return session;
}

// A session logged in on a new account set made from the template.
inline std::unique_ptr<ClientSession> connectedSession(ServerContext &context, const QString &code)
{
    context.newSession()->accountSets().createAccountSet({code, code + QStringLiteral(" 帐套"), QString()});
    return loggedInSession(context, code);
}

inline QVariant value(const RowSet &rows, int row, const QString &column)
{
    return rows.rows.value(row).value(rows.columnIndex(column));
}

// A backup of the account set as a client downloads it, in the protocol's pieces.
inline QByteArray downloadBackup(lm::remote::AccountSetService &session, const QString &code)
{
    const qint64 size = session.beginBackup(code);
    QByteArray bytes;
    while (bytes.size() < size) {
        const QByteArray chunk = session.backupChunk(bytes.size(), 64 * 1024);
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    session.endBackup();
    return bytes;
}

// Restores bytes as the account set target, uploaded as a client does.
inline void uploadRestore(lm::remote::AccountSetService &session, const lm::remote::AccountSetInfo &target,
                          const QByteArray &bytes)
{
    session.beginRestore(target);
    for (qsizetype offset = 0; offset < bytes.size(); offset += 50000)
        session.restoreChunk(bytes.mid(offset, 50000));
    session.finishRestore();
}

} // namespace lm::server::testing
