#pragma once

#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/data/TData.h"
#include "platform/testing/FakeDesktop.h"
#include "platform/testing/RowText.h"
#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedMessages.h"
#include "server/modules/ClientSession.h"
#include "server/app/testing/TestBooks.h"
#include "server/modules/ServerContext.h"

#include <QTemporaryDir>

#include <memory>

// A fresh install root with the demo account set "001", served by a real server context in
// this process; the client connection hands out its sessions. Message boxes, file dialogs and
// the desktop are scripted while the fixture lives. The client has not had its first start.
class ShellFixture
{
public:
    ShellFixture();
    ~ShellFixture();

    QString root() const { return m_dir.path(); }
    lm::client::ClientPaths paths;
    lm::client::ClientConnection connection;
    // The data module on that connection, installed as the process's one.
    lm::client::TData data{connection};
    lm::testing::ScriptedMessages messages;
    lm::testing::ScriptedDialogs dialogs;
    lm::testing::FakeDesktop desktop;

    lm::server::ServerContext &server() { return *m_server; }
    // A session with no account set open, for directory operations.
    lm::remote::ServedSession &directory();
    // A session of its own on the account set, logged in as SYS, for preparing and checking data.
    lm::remote::DataService &admin(const QString &accountNo = QStringLiteral("001"));
    void exec(const QString &sql, const QString &accountNo = QStringLiteral("001"));
    QVariant scalar(const QString &sql, const QString &accountNo = QStringLiteral("001"));
    // Every row of a select (lm::testing::rowsText makes one text of them for a check).
    lm::RowSet rows(const QString &sql, const QString &accountNo = QStringLiteral("001"));

    // The client's state after its first start: the System folder exists, demo.txt is gone.
    void markFirstRunDone();
    // Opens the account set on the client's connection, logs in (the user has an empty
    // password) and fills AppContext as the login dialog does.
    void logIn(const QString &userCode = QStringLiteral("SYS"), const QString &accountNo = QStringLiteral("001"));

private:
    QTemporaryDir m_dir;
    std::unique_ptr<lm::testing::TestBooks> m_books;
    std::unique_ptr<lm::server::ServerContext> m_server;
    std::unique_ptr<lm::server::ClientSession> m_admin;
    std::unique_ptr<lm::server::ClientSession> m_directory;
    QString m_adminAccount;
};
