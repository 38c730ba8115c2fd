/*
 * Checks that saving a new expense voucher over a link that breaks around the save's batch leaves
 * the database with the whole voucher or none of it. It also checks that the form keeps its rows
 * pending and says why. initTestCase seeds account set 001, starts the server on plain TCP and
 * puts a TrafficRelay between it and the client. It then logs in as SYS and sets up the app
 * context and rights that the form relies on. saveWithTheLinkCut runs once per cut point: it types
 * three lines, arms the relay, saves, checks the result, saves again on the new session and closes
 * the form without saving.
 */
#include "VoucherTyping.h"

#include "client/data/AppContext.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/data/TData.h"
#include "client/documents/cash/CashVouchers.h"
#include "client/security/rights/TGlobal.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/ScriptedMessages.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "server/app/testing/ServerProcess.h"
#include "server/app/tests/TrafficRelay.h"
#include "server/engine/SqlEngine.h"

#include <QDir>
#include <QTest>

using namespace lm;
using namespace lm::client;
using namespace lm::testing;

// An expense voucher saved while the link to a real LmServer breaks around its batch: the
// database holds the voucher whole or not at all, and the window keeps its rows pending with
// a message.
class VoucherLostLinkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void saveWithTheLinkCut_data();
    void saveWithTheLinkCut();

private:
    // Reads the first column of the first row as an integer, which is 0 when the query returns no
    // row; it serves both count(*) and the JE check.
    qint64 count(const QString &sql) { return m_database->query(sql).rows.value(0).value(0).toLongLong(); }

    std::unique_ptr<ServerProcess> m_server;
    std::unique_ptr<TrafficRelay> m_relay;
    std::unique_ptr<ClientConnection> m_connection;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<SqlConnection> m_database;   // the account set's database, for seeding and checking
};

void VoucherLostLinkTest::initTestCase()
{
    m_server = std::make_unique<ServerProcess>();
    m_database = m_server->openAccountSet(QStringLiteral("001"));
    for (const char *sql : {
             "insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 0, 0)",
             "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)",
             "insert into SRZCLB (ID, BH, MC, SRL) values (1, '201', '办公费', 0)",
             "insert into SRZCLB (ID, BH, MC, SRL) values (2, '202', '差旅费', 0)",
         })
        m_database->execute(QString::fromUtf8(sql));
    // Plain TCP, so that the relay sees which request is the batch.
    QVERIFY2(m_server->start({}, {QStringLiteral("--no-tls")}), qPrintable(m_server->errorString()));
    // The client is pointed at the relay's port rather than the server's, so the relay can drop
    // the batch or its reply.
    m_relay = std::make_unique<TrafficRelay>(m_server->port());

    const ClientPaths paths(m_server->root());
    setClientPaths(paths);
    QDir().mkpath(paths.systemDir());
    m_connection = std::make_unique<ClientConnection>();
    m_connection->setPlainTcp(true);
    m_connection->setPort(m_relay->port());
    m_connection->open();
    QCOMPARE(m_connection->connectAct(QStringLiteral("001")), 0);
    m_data = std::make_unique<TData>(*m_connection);
    // Made the global data module before logging in; cleanupTestCase clears it before the object
    // is destroyed.
    setData(m_data.get());
    const remote::LoginResult login = m_data->service().login(QStringLiteral("SYS"), QString());
    QCOMPARE(login.outcome, remote::LoginResult::LoggedIn);
    AppContext &context = appContext();
    // Reset to a default context first, so no field set by earlier code stays behind.
    context = AppContext();
    context.AccountNo = QStringLiteral("001");
    context.UserCode = QStringLiteral("SYS");
    // The user's name comes from column uName of the login result's first row; it is empty when
    // there is no row.
    context.UserName = login.user.rows.value(0).value(login.user.columnIndex(QStringLiteral("uName"))).toString();
    rights::TGlobal::instance().createRights(*m_data);
}

void VoucherLostLinkTest::cleanupTestCase()
{
    // Torn down in reverse order: the global pointer before the data module, the connection before
    // the relay it talks through, and the server last.
    setData(nullptr);
    m_data.reset();
    m_connection.reset();
    m_relay.reset();
    m_database.reset();
    if (m_server)
        QVERIFY(m_server->stop());
}

void VoucherLostLinkTest::saveWithTheLinkCut_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("stored");
    // A cut request means the batch never reaches the server, so nothing may be stored; a cut
    // reply means the server committed but the client never heard back.
    QTest::newRow("batch lost on its way") << int(TrafficRelay::Cut::Request) << false;
    QTest::newRow("reply lost after the commit") << int(TrafficRelay::Cut::Reply) << true;
}

void VoucherLostLinkTest::saveWithTheLinkCut()
{
    QFETCH(int, cut);
    QFETCH(bool, stored);
    ScriptedMessages messages;
    auto form = std::make_unique<TfrmFykz>();
    // The bill number is read once the form is shown, before any line is typed, and billNoId turns
    // it into the key that every check below queries by.
    form->FEditMode = QStringLiteral("A");
    form->show();
    const QString number = form->DBEditBillNo->text();
    const qint64 id = billNoId(number);
    choose(form->cbSFKFS, QStringLiteral("现金"));
    typeLine(form.get(), QStringLiteral("201"), QStringLiteral("100"));
    typeLine(form.get(), QStringLiteral("202"), QStringLiteral("20"));
    typeLine(form.get(), QStringLiteral("201"), QStringLiteral("3"));

    // Armed only after typing, so the cut can only hit the save's batch.
    m_relay->cutAt("batch", TrafficRelay::Cut(cut));
    form->aSave->trigger();

    // The server wrote the voucher whole or nothing of it.
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = %1").arg(id)), stored ? 1 : 0);
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZ where ZBID = %1").arg(id)), stored ? 3 : 0);
    // The three typed amounts sum to 100 + 20 + 3 = 123.
    if (stored)
        QCOMPARE(count(QStringLiteral("select JE from FYKZZB where ID = %1").arg(id)), 123);
    // The window says so and keeps every row pending.
    QCOMPARE(messages.texts().size(), 1);
    const QString message = messages.texts().first();
    // One message, starting with the header-save failure text and naming the lost connection,
    // whichever side of the commit the cut fell on.
    QVERIFY2(message.startsWith(QStringLiteral("主表保存失败！\n")) && message.contains(QStringLiteral("连接已断开")),
             qPrintable(message));
    // The header is still an insert and all 3 line changes are still pending, so the save can be
    // repeated.
    QCOMPARE(form->ZbDataSet()->updateStatus(), UpdateStatus::Inserted);
    QCOMPARE(form->MxDataSet()->changeCount(), 3);
    QVERIFY(form->aSave->isEnabled());

    // Saving again on the new session writes the voucher once: a stored one refuses the copy.
    messages.clear();
    form->aSave->trigger();
    // A voucher already stored gets one refusal message on the second save; one that was lost is
    // written now without a message.
    QCOMPARE(messages.texts().size(), stored ? 1 : 0);
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = %1").arg(id)), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZ where ZBID = %1").arg(id)), 3);

    // Queued before the close, so the prompt about pending changes is answered No.
    messages.answer(widgets::MessageButton::No);   // leave without saving what is pending
    form->close();
}

QTEST_MAIN(VoucherLostLinkTest)
#include "tst_voucher_lost_link.moc"
