/*
 * End-to-end tests that run the client's start-up against a real server process over TCP, each on
 * the install root the server provides. Each test writes the client's config file with the
 * server's port and queues answers for the address, account-set and login dialogs in the order
 * start-up shows them. It then checks the main window that StartUp::run returns. The first test
 * covers a first start on a fresh root. The second stops and restarts the server under a running
 * client, then checks that the client reconnects and that an unsaved change still goes through.
 */
#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/data/TData.h"
#include "client/shell/StartUp.h"
#include "client/shell/TfrmMain.h"
#include "platform/testing/FakeDesktop.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/ScriptedMessages.h"
#include "platform/widgets/ChineseFonts.h"
#include "server/app/testing/ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace lm;

namespace {
QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}
} // namespace

// The client's start-up against a real LmServer process over TCP, on a fresh install root:
// confirm the address, the account set and the login.
class ShellEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { widgets::installChineseFonts(); }

    void firstStartOnAFreshRootReachesTheMainWindowAndTheServerStays()
    {
        testing::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const client::ClientPaths paths(server.root());
        // Sets the client's global paths, so code that reads them uses this server's root.
        client::setClientPaths(paths);
        QDir().mkpath(paths.clientDir());
        QFile config(paths.sysConfigFile());
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[hostname]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(server.port()).toLatin1());
        config.close();

        testing::ScriptedMessages messages;
        testing::FakeDesktop desktop;
        testing::ModalDriver driver(20000);
        QString addressShown;
        // Accepts the address dialog as filled from the config.
        driver.next(QStringLiteral("FrmSeverAdress"), [&](QWidget *w) { button(w, "btnOK")->click(); });
        // Accepts the preselected first account set.
        driver.next(QStringLiteral("frmZTLogin"), [](QWidget *w) { button(w, "btnOK")->click(); });
        driver.next(QStringLiteral("frmLogin"), [](QWidget *w) { button(w, "btnOK")->click(); });

        client::ClientConnection connection; // TCP, as the program connects
        shell::StartUp startUp(connection, paths);
        startUp.setSplashDelay(0);
        // Returns null if start-up stopped. The assertion below then shows the messages that
        // explain why.
        std::unique_ptr<shell::TfrmMain> main = startUp.run();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        QVERIFY2(main, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        // The status panels show the opened set and the logged-in operator.
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("Panel1"))->text(), QStringLiteral("帐套：演示帐套"));
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("Panel2"))->text(), QStringLiteral("操作员：系统管理员"));
        // The first start ran the demo data and opened the home page.
        QVERIFY(QDir(paths.systemDir()).exists());
        QVERIFY(!QFile::exists(paths.demoFile()));
        QCOMPARE(desktop.openedUrls().size(), 1);
        QVERIFY(client::appContext().DefaultWarehouseId > 0);

        // Answers Yes to the question asked on close.
        messages.answer(widgets::MessageButton::Yes);
        QVERIFY(main->close());
        // Closing the main window closes the connection.
        QVERIFY(!connection.isOpen());
        QTest::qWait(200);
        // After a short wait the server process is still running, so the client's exit does not
        // stop it.
        QCOMPARE(server.process().state(), QProcess::Running);
        QVERIFY(server.stop());
    }

    // The server restarts under a running client: the next command reconnects (account set
    // and login as before), says so once, and a row typed before the restart is still
    // pending and is saved.
    void clientReconnectsAfterAServerRestart()
    {
        testing::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const quint16 port = server.port();
        const client::ClientPaths paths(server.root());
        client::setClientPaths(paths);
        // Creating the system folder and removing the demo file make start-up take the path used
        // for a later start, not a first start.
        QDir().mkpath(paths.systemDir()); // not the first start
        QFile::remove(paths.demoFile());
        QFile config(paths.sysConfigFile());
        QVERIFY(config.open(QIODevice::WriteOnly));
        // Writes only a port line, without the hostname section the first test writes.
        config.write(QStringLiteral("port=%1\r\n").arg(port).toLatin1());
        config.close();

        testing::ScriptedMessages messages;
        testing::FakeDesktop desktop;
        testing::ModalDriver driver(20000);
        driver.next(QStringLiteral("FrmSeverAdress"), [&](QWidget *w) { button(w, "btnOK")->click(); });
        driver.next(QStringLiteral("frmZTLogin"), [](QWidget *w) { button(w, "btnOK")->click(); });
        driver.next(QStringLiteral("frmLogin"), [](QWidget *w) { button(w, "btnOK")->click(); });
        client::ClientConnection connection;
        shell::StartUp startUp(connection, paths);
        startUp.setSplashDelay(0);
        std::unique_ptr<shell::TfrmMain> main = startUp.run();
        QVERIFY2(main, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QVERIFY(messages.texts().isEmpty());

        ClientDataSet &warehouses = client::Data().dataSet(QStringLiteral("Ck"));
        warehouses.open();
        warehouses.append();
        warehouses.fieldByName(QStringLiteral("ID"))->setAsInteger(901);
        warehouses.fieldByName(QStringLiteral("MC"))->setAsString(QStringLiteral("断线仓库"));
        // Posts the row into the local change log but does not apply it, so one change is pending
        // across the restart.
        warehouses.post();
        QCOMPARE(warehouses.changeCount(), 1);

        QVERIFY(server.stop());
        // Restarts on the same port, so the client's stored address still reaches the server.
        QVERIFY2(server.start({}, {QStringLiteral("--port"), QString::number(port)}), qPrintable(server.errorString()));
        QCOMPARE(server.port(), port);
        // Between two commands the client's event loop sees the link close.
        QTRY_VERIFY(!connection.isConnected());

        // "帐套管理" lists the account sets again.
        QStringList listed;
        driver.next(QStringLiteral("frmZTManager"), [&](QWidget *w) {
            auto *grid = w->findChild<QTableView *>(QStringLiteral("DBGrid1"));
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                listed << grid->model()->index(r, 1).data().toString();
            button(w, "btnClose")->click();
        });
        // The menu command needs the server, which makes the client reconnect before the manager
        // lists the sets.
        main->command(QStringLiteral("mnuAcount"))->trigger();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        QCOMPARE(listed, QStringList{QStringLiteral("演示帐套")});
        // The reconnect notice is shown exactly once.
        QCOMPARE(messages.texts(), QStringList{client::ClientConnection::reconnectedNotice()});

        // The row typed before the restart is saved on the new session, which is logged in.
        QCOMPARE(warehouses.changeCount(), 1);
        // Applies the pending row on the new session. The call returns 0 and leaves no changes
        // pending.
        QCOMPARE(warehouses.applyUpdates(0), 0);
        QCOMPARE(warehouses.changeCount(), 0);
        remote::FetchRequest count;
        count.provider = QStringLiteral("pTmp");
        count.commandText = QStringLiteral("select MC from CK where ID = 901");
        // Reads the row back from the server, which shows it was stored and not just dropped from
        // the change log.
        const RowSet rows = remote::fetchAll(client::Data().service(), count);
        QCOMPARE(rows.rows.size(), 1);
        QCOMPARE(rows.rows.first().value(0).toString(), QStringLiteral("断线仓库"));
        // Saving the row does not bring up a second notice.
        QCOMPARE(messages.texts().size(), 1);

        messages.answer(widgets::MessageButton::Yes);
        QVERIFY(main->close());
        QVERIFY(server.stop());
    }
};

QTEST_MAIN(ShellEndToEndTest)
#include "tst_shell_e2e.moc"
