#pragma once

#include "client/data/ClientConnection.h"
#include "client/data/TData.h"
#include "platform/testing/ErrorText.h"
#include "platform/testing/RowText.h"
#include "schema/SchemaBuilder.h"
#include "server/modules/ClientSession.h"
#include "server/app/testing/TestBooks.h"
#include "server/modules/ServerContext.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace lm::client::testing {

// A session that lets a test step in before a data call reaches the server: to interleave
// two clients at an exact point, or to make a call fail.
class SteppingService final : public remote::ServedSession, public remote::DataService
{
public:
    explicit SteppingService(std::unique_ptr<remote::ServedSession> session) : m_session(std::move(session)) {}

    // Runs before every execute; may throw to make the execute fail.
    std::function<void(const remote::ExecuteRequest &)> beforeExecute;

    remote::DataService &data() override { return *this; }
    remote::AccountSetService &accountSets() override { return m_session->accountSets(); }

    remote::FetchPacket fetch(const remote::FetchRequest &r) override { return server().fetch(r); }
    remote::FetchPacket fetchMore(qint64 c, int p) override { return server().fetchMore(c, p); }
    void closeCursor(qint64 c) override { server().closeCursor(c); }
    remote::ApplyResult apply(const remote::Delta &d) override { return server().apply(d); }
    qint64 execute(const remote::ExecuteRequest &r) override
    {
        if (beforeExecute)
            beforeExecute(r);
        return server().execute(r);
    }
    remote::BatchResult batch(const QList<remote::BatchStep> &s) override { return server().batch(s); }
    QVariant call(remote::Module m, const QString &n, const QVariantList &a) override { return server().call(m, n, a); }
    remote::LoginResult login(const QString &u, const QString &p) override { return server().login(u, p); }

private:
    remote::DataService &server() { return m_session->data(); }

    std::unique_ptr<remote::ServedSession> m_session;
};

// An install root with a server context on it, made once per test program.
class TestServer
{
public:
    TestServer()
    {
        if (!m_dir.isValid())
            qFatal("no temporary folder");
        lm::schema::createInstallRoot(m_dir.path());
        m_books = std::make_unique<lm::testing::TestBooks>(m_dir.path());
        m_context = std::make_unique<lm::server::ServerContext>(m_dir.path(), lm::server::ServerLimits{},
                                                                m_books->databases());
    }

    lm::server::ServerContext &context() { return *m_context; }

    // A new, empty account set made from the template; its code.
    QString newAccountSet()
    {
        const QString code = QStringLiteral("T%1").arg(++m_accountSets, 2, 10, QLatin1Char('0'));
        auto session = m_context->newSession();
        session->accountSets().createAccountSet({code, code + QStringLiteral(" 测试"), QString()});
        return code;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<lm::testing::TestBooks> m_books;
    std::unique_ptr<lm::server::ServerContext> m_context;
    int m_accountSets = 0;
};

// One client: its connection (a session of the test server on the given account set, logged
// in as SYS) and its data module.
class TestClient
{
public:
    TestClient(TestServer &server, const QString &accountSet)
        : connection([&server, this](const QString &, quint16) -> std::unique_ptr<remote::ServedSession> {
              auto session = std::make_unique<SteppingService>(server.context().newSession());
              stepping = session.get();
              return session;
          }),
          data(connection)
    {
        connection.open();
        if (connection.connectAct(accountSet) != 0)
            qFatal("ConnectAct failed");
        if (connection.session().data().login(QStringLiteral("SYS"), QString()).outcome != remote::LoginResult::LoggedIn)
            qFatal("SYS cannot log in");
    }

    // Runs a statement on the account set directly (test setup).
    qint64 exec(const QString &sql)
    {
        remote::ExecuteRequest request;
        request.provider = QStringLiteral("pTmp");
        request.commandText = sql;
        return connection.session().data().execute(request);
    }

    // The first value of a select, straight from the server.
    QVariant value(const QString &sql)
    {
        const RowSet all = rows(sql);
        return all.rows.isEmpty() ? QVariant() : all.rows.first().value(0);
    }

    // Every row of a select, straight from the server (lm::testing::rowsText makes one text
    // of them for a check).
    RowSet rows(const QString &sql)
    {
        remote::FetchRequest request;
        request.provider = QStringLiteral("pTmp");
        request.commandText = sql;
        return remote::fetchAll(connection.session().data(), request);
    }

    SteppingService *stepping = nullptr;
    ClientConnection connection;
    TData data;
};

using lm::testing::errorOf;

} // namespace lm::client::testing
