#include "ClientDataFixture.h"

#include "client/data/AppContext.h"
#include "client/data/ConnectionAccountSets.h"

#include <QTest>

using namespace lm;
using namespace lm::client;
using namespace lm::client::testing;

namespace {

// A session of the test server whose link the test breaks. `down`: every call fails before
// anything is sent, as on a socket the client saw close. `loseNextReply`: the next call is
// carried out by the server and then fails as if its reply were lost on the way back.
class BreakableSession final : public remote::ServedSession, public remote::DataService, public remote::AccountSetService
{
public:
    explicit BreakableSession(std::unique_ptr<remote::ServedSession> session) : m_session(std::move(session)) {}

    bool down = false;
    bool loseNextReply = false;

    bool isConnected() const override { return !down; }
    remote::DataService &data() override { return *this; }
    remote::AccountSetService &accountSets() override { return *this; }

    remote::FetchPacket fetch(const remote::FetchRequest &r) override { return pass([&] { return d().fetch(r); }); }
    remote::FetchPacket fetchMore(qint64 c, int p) override { return pass([&] { return d().fetchMore(c, p); }); }
    void closeCursor(qint64 c) override { pass([&] { d().closeCursor(c); }); }
    remote::ApplyResult apply(const remote::Delta &delta) override { return pass([&] { return d().apply(delta); }); }
    qint64 execute(const remote::ExecuteRequest &r) override { return pass([&] { return d().execute(r); }); }
    remote::BatchResult batch(const QList<remote::BatchStep> &s) override { return pass([&] { return d().batch(s); }); }
    QVariant call(remote::Module m, const QString &n, const QVariantList &a) override { return pass([&] { return d().call(m, n, a); }); }
    remote::LoginResult login(const QString &u, const QString &p) override { return pass([&] { return d().login(u, p); }); }

    QList<remote::AccountSetInfo> listAccountSets() override { return pass([&] { return a().listAccountSets(); }); }
    void createAccountSet(const remote::AccountSetInfo &i) override { pass([&] { a().createAccountSet(i); }); }
    void renameAccountSet(const QString &c, const QString &n) override { pass([&] { a().renameAccountSet(c, n); }); }
    void deleteAccountSet(const QString &c) override { pass([&] { a().deleteAccountSet(c); }); }
    qint64 beginBackup(const QString &c) override { return pass([&] { return a().beginBackup(c); }); }
    QByteArray backupChunk(qint64 o, int m) override { return pass([&] { return a().backupChunk(o, m); }); }
    void endBackup() override { pass([&] { a().endBackup(); }); }
    void beginRestore(const remote::AccountSetInfo &t) override { pass([&] { a().beginRestore(t); }); }
    void restoreChunk(const QByteArray &b) override { pass([&] { a().restoreChunk(b); }); }
    void finishRestore() override { pass([&] { a().finishRestore(); }); }
    void authorizeAdministrator(const QString &p) override { pass([&] { a().authorizeAdministrator(p); }); }

private:
    remote::DataService &d() { return m_session->data(); }
    remote::AccountSetService &a() { return m_session->accountSets(); }

    template<class Call>
    auto pass(Call call) -> decltype(call())
    {
        if (down)
            throw ConnectionError(QStringLiteral("连接已断开"));
        if (loseNextReply) {
            loseNextReply = false;
            down = true;
            call();
            throw ConnectionError(QStringLiteral("应答丢失"));
        }
        return call();
    }

    std::unique_ptr<remote::ServedSession> m_session;
};

// One client on the account set, logged in as SYS through its data module as the login
// dialog does; counts the sessions made and the notices shown.
struct Client
{
    Client(TestServer &server, const QString &accountSet)
        : connection([&server, this](const QString &, quint16) -> std::unique_ptr<remote::ServedSession> {
              if (serverDown)
                  throw ConnectionError(QStringLiteral("无法连接服务器"));
              auto session = std::make_unique<BreakableSession>(server.context().newSession());
              current = session.get();
              ++sessions;
              return session;
          }),
          data(connection),
          accountSet(accountSet)
    {
        connection.setNotice([this](const QString &text) { notices << text; });
        connection.open();
        if (connection.connectAct(accountSet) != 0)
            qFatal("ConnectAct failed");
        appContext().UserCode = QStringLiteral("SYS");
        appContext().UserPassword = QString();
        if (data.service().login(QStringLiteral("SYS"), QString()).outcome != remote::LoginResult::LoggedIn)
            qFatal("SYS cannot log in");
    }

    qint64 execute(const QString &sql)
    {
        remote::ExecuteRequest request;
        request.provider = QStringLiteral("pTmp");
        request.commandText = sql;
        return data.service().execute(request);
    }
    QVariant value(const QString &sql)
    {
        remote::FetchRequest request;
        request.provider = QStringLiteral("pTmp");
        request.commandText = sql;
        const RowSet rows = remote::fetchAll(data.service(), request);
        return rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(0);
    }

    BreakableSession *current = nullptr;
    int sessions = 0;
    bool serverDown = false;
    QStringList notices;
    ClientConnection connection;
    TData data;
    QString accountSet;
};

using Operation = std::function<void(Client &)>;
using Effect = std::function<int(Client &)>;

} // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Effect)

// Which calls a client sends again after the link broke, and what the user gets.
class ClientConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_server = std::make_unique<TestServer>(); }

    void callAfterTheLinkBroke_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<bool>("replyLost"); // false: the link was known broken before sending
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("effects");    // what the server holds afterwards

        const Operation read = [](Client &c) { QCOMPARE(c.value(QStringLiteral("select count(*) from AppUser")).toInt(), 1); };
        const Effect none = [](Client &) { return 0; };
        const Operation insert = [](Client &c) {
            c.execute(QStringLiteral("insert into AppUserGroup (gName) values ('断线')"));
        };
        const Effect inserted = [](Client &c) {
            return c.value(QStringLiteral("select count(*) from AppUserGroup where gName = '断线'")).toInt();
        };
        const Operation list = [](Client &c) { QVERIFY(!ConnectionAccountSets(c.connection).listAccountSets().isEmpty()); };
        const Operation create = [](Client &c) {
            ConnectionAccountSets(c.connection).createAccountSet({c.accountSet + QLatin1Char('R'), QStringLiteral("重连"), QString()});
        };
        const Effect created = [](Client &c) {
            int n = 0;
            for (const remote::AccountSetInfo &set : ConnectionAccountSets(c.connection).listAccountSets())
                n += set.code == c.accountSet + QLatin1Char('R');
            return n;
        };
        // Reads go again either way; writes only when they were never sent, so that a write
        // whose reply was lost is not made twice.
        QTest::newRow("read, broken before") << read << none << false << true << 0;
        QTest::newRow("read, reply lost") << read << none << true << true << 0;
        QTest::newRow("write, broken before") << insert << inserted << false << true << 1;
        QTest::newRow("write, reply lost") << insert << inserted << true << false << 1;
        QTest::newRow("account-set list, reply lost") << list << none << true << true << 0;
        QTest::newRow("account-set create, broken before") << create << created << false << true << 1;
        QTest::newRow("account-set create, reply lost") << create << created << true << false << 1;
    }
    void callAfterTheLinkBroke()
    {
        QFETCH(Operation, operation);
        QFETCH(Effect, effect);
        QFETCH(bool, replyLost);
        QFETCH(bool, succeeds);
        QFETCH(int, effects);
        Client client(*m_server, m_server->newAccountSet());
        (replyLost ? client.current->loseNextReply : client.current->down) = true;

        const QString error = errorOf([&] { operation(client); });
        QCOMPARE(client.sessions, 2);
        if (succeeds) {
            QCOMPARE(error, QString());
            QCOMPARE(client.notices, QStringList{ClientConnection::reconnectedNotice()});
        } else {
            // The reply was lost: the write may have been carried out, and the message says so.
            QVERIFY2(error.startsWith(QStringLiteral("与服务器的连接已断开，已重新连接，但不知道刚才的操作是否已在服务器上完成")),
                     qPrintable(error));
            QVERIFY(client.notices.isEmpty());
        }
        // The new session stands with the account set and the login: the next call needs no
        // other reconnect.
        QCOMPARE(effect(client), effects);
        QCOMPARE(client.value(QStringLiteral("select count(*) from AppUser")).toInt(), 1);
        QCOMPARE(client.sessions, 2);
    }

    // A save whose reply was lost keeps its rows pending; a save on a link known broken goes
    // to the new session and clears them.
    void pendingRowsSurviveALostSave()
    {
        Client client(*m_server, m_server->newAccountSet());
        ClientDataSet &warehouses = client.data.dataSet(QStringLiteral("Ck"));
        warehouses.open();
        warehouses.append();
        warehouses.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
        warehouses.fieldByName(QStringLiteral("MC"))->setAsString(QStringLiteral("一号库"));
        warehouses.post();
        warehouses.append();
        warehouses.fieldByName(QStringLiteral("ID"))->setAsInteger(2);
        warehouses.fieldByName(QStringLiteral("MC"))->setAsString(QStringLiteral("二号库"));
        warehouses.post();

        client.current->loseNextReply = true;
        QVERIFY(!errorOf([&] { warehouses.applyUpdates(0); }).isEmpty());
        QCOMPARE(warehouses.changeCount(), 2);
        QCOMPARE(client.value(QStringLiteral("select count(*) from CK")).toInt(), 2); // carried out once
        client.execute(QStringLiteral("delete from CK"));                             // as if it never was

        client.current->down = true;
        QCOMPARE(warehouses.applyUpdates(0), 0);
        QCOMPARE(warehouses.changeCount(), 0);
        QCOMPARE(client.value(QStringLiteral("select count(*) from CK")).toInt(), 2);
        QCOMPARE(client.sessions, 3);
    }

    // A window's filter set on the session holds on the session made after the link broke;
    // a new login starts without it.
    void filtersHoldAcrossAReconnect()
    {
        Client client(*m_server, m_server->newAccountSet());
        client.execute(QStringLiteral("insert into ZH (ID, MC) values (1, '现金')"));
        client.execute(QStringLiteral("insert into ZH (ID, MC) values (2, '银行')"));
        remote::DataService &service = client.data.service();
        const auto accounts = [&] {
            remote::FetchRequest request;
            request.provider = QStringLiteral("pZh");
            return remote::fetchAll(service, request).rows.size();
        };
        service.call(remote::Module::Datas, QStringLiteral("SetFilter"), {QStringLiteral("Zh"), QStringLiteral("ID > 1")});
        QCOMPARE(accounts(), 1);

        client.current->down = true;
        QCOMPARE(accounts(), 1);
        QCOMPARE(client.sessions, 2);

        QCOMPARE(service.login(QStringLiteral("SYS"), QString()).outcome, remote::LoginResult::LoggedIn);
        client.current->down = true;
        QCOMPARE(accounts(), 2);
    }

    // The new session numbers its cursors from 1 again: a cursor of the lost session reads as
    // closed (its dataset fetches again) and never as one of the new session.
    void cursorOfALostSessionIsClosed()
    {
        Client client(*m_server, m_server->newAccountSet());
        const auto numbers = [](int from) {
            remote::FetchRequest request;
            request.provider = QStringLiteral("pTmp");
            request.commandText = QStringLiteral("with recursive n(x) as (select %1 union all select x + 1 from n "
                                                 "where x < %1 + 9) select x from n")
                                      .arg(from);
            request.packetSize = 2;
            return request;
        };
        remote::DataService &service = client.data.service();
        const remote::FetchPacket first = service.fetch(numbers(1));
        QVERIFY(first.cursor != 0);

        client.current->down = true;
        const remote::FetchPacket other = service.fetch(numbers(100));   // on a new session
        QCOMPARE(client.sessions, 2);
        QCOMPARE(errorOf([&] { service.fetchMore(first.cursor, 2); }), QStringLiteral("查询游标已关闭，请重新打开数据集"));
        service.closeCursor(first.cursor);   // nothing of the new session is closed
        QCOMPARE(service.fetchMore(other.cursor, 2).rows.rows.first().value(0).toInt(), 102);
    }

    // While the server stays away every call says so and tries again; once it is back the
    // next call reconnects.
    void serverAwayThenBack()
    {
        Client client(*m_server, m_server->newAccountSet());
        client.current->down = true;
        client.serverDown = true;
        QCOMPARE(errorOf([&] { client.value(QStringLiteral("select 1")); }), QStringLiteral("无法连接服务器"));
        QCOMPARE(errorOf([&] { client.value(QStringLiteral("select 1")); }), QStringLiteral("无法连接服务器"));
        client.serverDown = false;
        QCOMPARE(client.value(QStringLiteral("select 1")).toInt(), 1);
        QCOMPARE(client.notices.size(), 1);
    }

    // A connection closed on purpose stays closed.
    void closedConnectionDoesNotReconnect()
    {
        Client client(*m_server, m_server->newAccountSet());
        client.connection.close();
        QCOMPARE(errorOf([&] { client.value(QStringLiteral("select 1")); }), QStringLiteral("没有连接到服务器"));
        QCOMPARE(client.sessions, 1);
    }

private:
    std::unique_ptr<TestServer> m_server;
};

QTEST_GUILESS_MAIN(ClientConnectionTest)
#include "tst_data_connection.moc"
