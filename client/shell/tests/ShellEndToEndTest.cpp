/*
 * Drives a whole start-up against a separately started server process. The test writes a system
 * config pointing at that server's port and scripts the three modal dialogs in the order they
 * appear. It then checks the main window's status panels and the effects of a first start. Closing
 * the window after a Yes answer must close the client connection while the server process keeps
 * running.
 */
#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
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
#include <QTest>

using namespace lm;

namespace {
// Searches every descendant of the widget for a button with that object name.
QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}
} // namespace

// The client's start-up against a real LmServer process over TCP, as a newcomer meets it:
// confirm the address, the account set and the login.
class ShellEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { widgets::installChineseFonts(); }

    void newcomerReachesTheMainWindowAndTheServerStays()
    {
        testing::ServerProcess server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const client::ClientPaths paths(server.root());
        client::setClientPaths(paths);
        QDir().mkpath(paths.clientDir());
        QFile config(paths.sysConfigFile());
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The text holds only an address and port digits, so Latin-1 encodes it exactly.
        config.write(QStringLiteral("[hostname]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(server.port()).toLatin1());
        config.close();

        testing::ScriptedMessages messages;
        testing::FakeDesktop desktop;
        testing::ModalDriver driver(20000);
        QString addressShown;
        // The driver answers the modals in this order, and each handler presses OK: the server
        // address, then the preselected first account set, then the login.
        driver.next(QStringLiteral("FrmSeverAdress"), [&](QWidget *w) { button(w, "btnOK")->click(); });
        driver.next(QStringLiteral("frmZTLogin"), [](QWidget *w) { button(w, "btnOK")->click(); });
        driver.next(QStringLiteral("frmLogin"), [](QWidget *w) { button(w, "btnOK")->click(); });

        client::ClientConnection connection; // TCP, as the program connects
        shell::StartUp startUp(connection, paths);
        // A zero delay lets the splash give way to the first dialog immediately.
        startUp.setSplashDelay(0);
        std::unique_ptr<shell::TfrmMain> main = startUp.run();
        // The dialog script is checked first, so an unmet or failed step is reported rather than
        // just a missing window.
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        // If no window came back, the texts of the message boxes shown during start-up become the
        // failure message.
        QVERIFY2(main, qPrintable(messages.texts().join(QLatin1Char('\n'))));
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("Panel1"))->text(), QStringLiteral("帐套：演示帐套"));
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("Panel2"))->text(), QStringLiteral("操作员：系统管理员"));
        // The first start ran the demo data and opened the home page.
        QVERIFY(QDir(paths.systemDir()).exists());
        QVERIFY(!QFile::exists(paths.demoFile()));
        // Exactly one URL was opened, the home page of the first start.
        QCOMPARE(desktop.openedUrls().size(), 1);
        QVERIFY(client::appContext().DefaultWarehouseId > 0);

        // The next message box is the closing question; answering Yes lets close return true.
        messages.answer(widgets::MessageButton::Yes);
        QVERIFY(main->close());
        QVERIFY(!connection.isOpen());
        // Gives the server a moment to react to the dropped connection before its process state is
        // checked.
        QTest::qWait(200);
        QCOMPARE(server.process().state(), QProcess::Running);
        QVERIFY(server.stop());
    }
};

QTEST_MAIN(ShellEndToEndTest)
#include "ShellEndToEndTest.moc"
