// The change log against a real server session on a fresh install root: inserts, edits and
// deletes arrive, values the database changes come back, a refused change set stays pending
// as a whole, and the retry writes every row exactly once.
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/Protocol.h"
#include "platform/testing/ErrorText.h"
#include "schema/SchemaBuilder.h"
#include "server/modules/ClientSession.h"
#include "server/app/testing/TestBooks.h"
#include "server/modules/ServerContext.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace lm;

namespace {

const QString kCode = QStringLiteral("901");

std::unique_ptr<server::ClientSession> connectedSession(server::ServerContext &context)
{
    auto session = context.newSession();
    const QVariant result = session->data().call(remote::Module::Datas, QStringLiteral("ConnectAct"),
                                          {QString(), kCode, QString(), QString()});
    if (result.toInt() != 0)
        qFatal("ConnectAct failed");
    if (session->data().login(QStringLiteral("SYS"), QString()).outcome != remote::LoginResult::LoggedIn)
        qFatal("SYS cannot log in");
    return session;
}

// Income and expense categories: ID is the locator; SRL is a boolean the database keeps as
// 0/1 and normalises -1 to 1 by itself. Defined here as an integer so that -1 can be sent.
void setUp(ClientDataSet &ds, remote::DataService *session)
{
    ds.setObjectName(QStringLiteral("Srzclb"));
    ds.setDataService(session);
    ds.setProviderName(QStringLiteral("pSrzclb"));
    FieldDef srl;
    srl.name = QStringLiteral("SRL");
    srl.type = FieldType::Integer;
    ds.addField(srl);
}

void add(ClientDataSet &ds, qint64 id, const QString &bh, const QString &mc, qint64 srl = 0)
{
    ds.append();
    ds.fieldByName("ID")->setAsInteger(id);
    ds.fieldByName("BH")->setAsString(bh);
    ds.fieldByName("MC")->setAsString(mc);
    ds.fieldByName("SRL")->setAsInteger(srl);
    ds.post();
}

// What the account set holds, read through a dataset of its own: "ID:MC:BZ" by BH.
QStringList stored(remote::DataService *session)
{
    ClientDataSet ds;
    setUp(ds, session);
    ds.open();
    QStringList rows;
    for (ds.first(); !ds.eof(); ds.next())
        rows.append(QStringLiteral("%1:%2:%3").arg(ds.fieldByName("ID")->asString(), ds.fieldByName("MC")->asString(),
                                                   ds.fieldByName("BZ")->asString()));
    return rows;
}

} // namespace

class SessionDataSetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changeLogRoundTrip();
    void packetsFromTheServer();

private:
    QTemporaryDir m_root;
    std::unique_ptr<testing::TestBooks> m_books;
    std::unique_ptr<server::ServerContext> m_context;
};

void SessionDataSetTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    schema::createInstallRoot(m_root.path());
    m_books = std::make_unique<testing::TestBooks>(m_root.path());
    m_context = std::make_unique<server::ServerContext>(m_root.path(), server::ServerLimits{}, m_books->databases());
    m_context->newSession()->accountSets().createAccountSet({kCode, QStringLiteral("测试帐套"), QString()});
}

void SessionDataSetTest::changeLogRoundTrip()
{
    auto session = connectedSession(*m_context);
    ClientDataSet ds;
    setUp(ds, &session->data());
    ds.open();
    QVERIFY(ds.isEmpty());
    QVERIFY(ds.findField("aSRL")); // the provider's computed column comes along

    // Inserts; the database turns SRL -1 into 1 and the client sees it.
    add(ds, 1, QStringLiteral("01"), QStringLiteral("差旅费"));
    add(ds, 2, QStringLiteral("02"), QStringLiteral("销售收入"), -1);
    add(ds, 3, QStringLiteral("03"), QStringLiteral("办公费"));
    QCOMPARE(ds.changeCount(), 3);
    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(ds.changeCount(), 0);
    QVERIFY(ds.locate(QStringLiteral("ID"), 2));
    QCOMPARE(ds.fieldByName("SRL")->asInteger(), 1);
    QCOMPARE(stored(&session->data()),
             (QStringList{QStringLiteral("1:差旅费:"), QStringLiteral("2:销售收入:"), QStringLiteral("3:办公费:")}));

    // An edit and a delete.
    QVERIFY(ds.locate(QStringLiteral("ID"), 1));
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("差旅"));
    ds.post();
    QVERIFY(ds.locate(QStringLiteral("ID"), 3));
    ds.deleteRecord();
    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(stored(&session->data()), (QStringList{QStringLiteral("1:差旅:"), QStringLiteral("2:销售收入:")}));

    // A change set with a refused row (a duplicate ID) is written not at all and stays pending.
    add(ds, 2, QStringLiteral("04"), QStringLiteral("重复"));
    add(ds, 4, QStringLiteral("05"), QStringLiteral("租金"));
    QVERIFY(ds.locate(QStringLiteral("ID"), 1));
    ds.edit();
    ds.fieldByName("BZ")->setAsString(QStringLiteral("备注"));
    ds.post();
    QVERIFY(ds.applyUpdates(0) >= 1);
    QCOMPARE(ds.changeCount(), 3);
    QVERIFY(!ds.lastApplyErrors().isEmpty());
    QVERIFY(!ds.lastApplyErrors().first().message.isEmpty());
    QCOMPARE(ds.lastApplyErrors().first().kind, remote::ChangeKind::Insert);
    QCOMPARE(stored(&session->data()), (QStringList{QStringLiteral("1:差旅:"), QStringLiteral("2:销售收入:")}));

    // Corrected and sent again: every row arrives once.
    QVERIFY(ds.locate(QStringLiteral("BH"), QStringLiteral("04")));
    ds.edit();
    ds.fieldByName("ID")->setAsInteger(5);
    ds.post();
    QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(ds.changeCount(), 0);
    QCOMPARE(stored(&session->data()), (QStringList{QStringLiteral("1:差旅:备注"), QStringLiteral("2:销售收入:"),
                                                 QStringLiteral("5:重复:"), QStringLiteral("4:租金:")}));
    QCOMPARE(ds.applyUpdates(0), 0); // nothing left to send
    QCOMPARE(stored(&session->data()).size(), 4);

    // A value the database refuses (wider than the column) keeps the user's input pending.
    QVERIFY(ds.locate(QStringLiteral("ID"), 4));
    ds.edit();
    ds.fieldByName("MC")->setAsString(QString(21, QLatin1Char('x')));
    ds.post();
    QCOMPARE(ds.applyUpdates(0), 1);
    QCOMPARE(ds.fieldByName("MC")->asString(), QString(21, QLatin1Char('x')));
    {
        // The server's current values reach the hook under their own columns, from a dataset
        // whose query holds them in another order than the table.
        ClientDataSet reordered;
        reordered.setDataService(&session->data());
        reordered.setProviderName(QStringLiteral("pSrzclb"));
        reordered.setCommandText(QStringLiteral("select '' as aSRL, S.* from SRZCLB S where S.ID = 4"));
        reordered.open();
        reordered.edit();
        reordered.fieldByName("MC")->setAsString(QString(21, QLatin1Char('y')));
        reordered.post();
        QStringList current;
        reordered.events().onReconcileError = [&](ClientDataSet &, ReconcileError &error, ReconcileAction &) {
            for (const char *name : {"ID", "MC", "SRL", "aSRL"})
                current << error.currentValues.value(error.columns.indexOf(QLatin1String(name))).toString();
        };
        QCOMPARE(reordered.applyUpdates(0), 1);
        QCOMPARE(current, (QStringList{QStringLiteral("4"), QStringLiteral("租金"), QStringLiteral("false"), QString()}));
    }
    ds.cancelUpdates();
    QCOMPARE(ds.fieldByName("MC")->asString(), QStringLiteral("租金"));

    // A row another client deleted meanwhile: refused, and the reconcile hook may take the
    // server's word for it.
    auto other = connectedSession(*m_context);
    remote::ExecuteRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = QStringLiteral("delete from SRZCLB where ID = 5");
    QCOMPARE(other->data().execute(request), qint64(1));
    QVERIFY(ds.locate(QStringLiteral("ID"), 5));
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("改名"));
    ds.post();
    int asked = 0;
    ds.events().onReconcileError = [&](ClientDataSet &, ReconcileError &error, ReconcileAction &action) {
        ++asked;
        QCOMPARE(error.kind, remote::ChangeKind::Modify);
        QVERIFY(error.currentValues.isEmpty()); // gone on the server
        action = ReconcileAction::Refresh;
    };
    QCOMPARE(ds.applyUpdates(0), 1);
    QCOMPARE(asked, 1);
    QCOMPARE(ds.changeCount(), 0);
    QVERIFY(!ds.locate(QStringLiteral("ID"), 5));
    QCOMPARE(ds.recordCount(), 3);
}

// Packets on the server's cursors: the first at open, more on demand; a fetch the server
// closed (one fetch too many open in the session) is read again without losing or
// repeating a row.
void SessionDataSetTest::packetsFromTheServer()
{
    auto session = connectedSession(*m_context);
    const auto numbers = [&](ClientDataSet &ds, int count, int packetSize) {
        ds.setDataService(&session->data());
        ds.setProviderName(QStringLiteral("pTmp"));
        ds.setCommandText(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                         "select i as ID from n").arg(count));
        ds.setPacketSize(packetSize);
        ds.open();
    };
    const auto ids = [](ClientDataSet &ds) {
        QList<qint64> result;
        for (ds.first(); !ds.eof(); ds.next())
            result.append(ds.fieldByName("ID")->asInteger());
        return result;
    };
    QList<qint64> expected;
    for (int i = 1; i <= 130; ++i)
        expected.append(i);

    ClientDataSet ds;
    numbers(ds, 130, 50);
    QCOMPARE(ds.recordCount(), 50);
    QVERIFY(ds.hasMoreRows());
    QCOMPARE(ids(ds), expected);
    QVERIFY(!ds.hasMoreRows());

    ClientDataSet early;
    numbers(early, 130, 50);
    std::vector<std::unique_ptr<ClientDataSet>> later;
    for (int i = 0; i < remote::MaxCursorsPerSession; ++i) {
        later.push_back(std::make_unique<ClientDataSet>());
        numbers(*later.back(), 20, 5);
        QVERIFY(later.back()->hasMoreRows());
    }
    early.fetchAll();
    QCOMPARE(ids(early), expected);

    // Read again after rows were added before the last one read: the rest would repeat a row,
    // so the user is told to refresh, and no row shows twice.
    for (int id = 10; id <= 40; ++id) {
        remote::ExecuteRequest insert;
        insert.provider = QStringLiteral("pTmp");
        insert.commandText = QStringLiteral("insert into ZH (ID, MC) values (%1, '帐户%1')").arg(id);
        session->data().execute(insert);
    }
    ClientDataSet accounts;
    accounts.setDataService(&session->data());
    accounts.setProviderName(QStringLiteral("pTmp"));
    accounts.setCommandText(QStringLiteral("select ID from ZH order by ID"));
    accounts.setPacketSize(10);
    accounts.open();
    QCOMPARE(accounts.recordCount(), 10);
    later.clear();
    for (int i = 0; i < remote::MaxCursorsPerSession; ++i) {
        later.push_back(std::make_unique<ClientDataSet>());
        numbers(*later.back(), 20, 5);
    }
    remote::ExecuteRequest first;
    first.provider = QStringLiteral("pTmp");
    first.commandText = QStringLiteral("insert into ZH (ID, MC) values (1, '新帐户')");
    connectedSession(*m_context)->data().execute(first);
    QVERIFY(lm::testing::errorOf([&] { accounts.fetchAll(); }).endsWith(QStringLiteral("的数据在服务器上已经改变，请刷新后再往下看")));
    QCOMPARE(accounts.recordCount(), 10);
}

QTEST_GUILESS_MAIN(SessionDataSetTest)
#include "tst_session_dataset.moc"
