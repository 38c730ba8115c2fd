#include "server/app/ServerOptions.h"
#include "server/app/ServerTray.h"
#include "server/app/ServerWindow.h"
#include "server/modules/StatementLog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

using namespace lm::server;

class ServerWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void windowAsSpecified()
    {
        StatementLog log;
        TfrmMains window(log);
        QCOMPARE(window.windowTitle(), QStringLiteral("Main"));
        QCOMPARE(window.size(), QSize(600, 369));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(window.findChild<QCheckBox *>("chkTop")->text(), QStringLiteral("置顶"));
        QCOMPARE(window.findChild<QPushButton *>("btnClear")->text(), QStringLiteral("删除"));
        QCOMPARE(window.findChild<QPushButton *>("btnOther")->text(), QStringLiteral("其他消息"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.findChild<QPlainTextEdit *>("memLog")->isVisible());
        QVERIFY(!window.findChild<QPlainTextEdit *>("memOther")->isVisible());
    }

    void logShowsNewestFirstAndClears()
    {
        StatementLog log;
        TfrmMains window(log);
        log.addStatement(QStringLiteral("select * from ZH"));
        log.addRefused(QStringLiteral("update ZH"));
        QTRY_COMPARE(window.shownLog(), QStringLiteral("Not Execute: update ZH\n\nselect * from ZH\n\n"));

        QTest::mouseClick(window.findChild<QPushButton *>("btnClear"), Qt::LeftButton);
        QCOMPARE(log.text(), QString());
        QTRY_COMPARE(window.shownLog(), QString());
        log.addStatement(QStringLiteral("select 1"));
        QTRY_COMPARE(window.shownLog(), QStringLiteral("select 1\n\n"));
    }

    void otherMessagesToggles()
    {
        StatementLog log;
        TfrmMains window(log);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *other = window.findChild<QPlainTextEdit *>("memOther");
        auto *button = window.findChild<QPushButton *>("btnOther");
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(other->isVisible());
        QCOMPARE(window.findChild<QSplitter *>("splitter")->sizes().value(1), 94);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!other->isVisible());
    }

    void keepOnTop()
    {
        StatementLog log;
        TfrmMains window(log);
        window.show();
        auto *top = window.findChild<QCheckBox *>("chkTop");
        top->click();
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window.isVisible());
        top->click();
        QVERIFY(!(window.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(window.isVisible());
    }

    void closingTheWindowEndsTheServer()
    {
        StatementLog log;
        TfrmMains window(log);
        ServerTray tray;
        QObject::connect(&tray, &ServerTray::closeServerRequested, &window, &QWidget::close);
        QSignalSpy closed(&window, &TfrmMains::closed);
        tray.menu()->findChild<QAction *>("actCloseServer")->trigger();
        QCOMPARE(closed.count(), 1);
    }

    void trayAsSpecified()
    {
        ServerTray tray;
        QCOMPARE(tray.icon()->toolTip(), QStringLiteral("岚木服务器"));
        QStringList visible;
        QStringList hidden;
        for (QAction *action : tray.menu()->actions())
            (action->isVisible() ? visible : hidden).append(action->text());
        QCOMPARE(visible, QStringList{QStringLiteral("关闭服务器")});
        QCOMPARE(hidden, (QStringList{QStringLiteral("数据导出"), QStringLiteral("数据导入")}));
        QVERIFY(!tray.icon()->icon().isNull());
    }

    void options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("root");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("headless");
        QTest::newRow("defaults") << QStringList{"LmServer"} << true << QString() << 2110 << false;
        QTest::newRow("all") << QStringList{"LmServer", "--root", "/srv/lm", "--port", "0", "--headless"} << true
                             << "/srv/lm" << 0 << true;
        QTest::newRow("port too large") << QStringList{"LmServer", "--port", "70000"} << false << QString() << 0 << false;
        QTest::newRow("port not a number") << QStringList{"LmServer", "--port", "x"} << false << QString() << 0 << false;
        QTest::newRow("unknown option") << QStringList{"LmServer", "--data", "/x"} << false << QString() << 0 << false;
        QTest::newRow("stray argument") << QStringList{"LmServer", "now"} << false << QString() << 0 << false;
    }
    void options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(QString, root);
        QFETCH(int, port);
        QFETCH(bool, headless);
        ServerOptions parsed;
        QString error;
        QCOMPARE(parseServerOptions(arguments, QStringLiteral("/opt/lm/bin"), parsed, error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        if (!accepted)
            return;
        QCOMPARE(parsed.root, root.isEmpty() ? defaultInstallRoot(QStringLiteral("/opt/lm/bin")) : root);
        QCOMPARE(int(parsed.port), port);
        QCOMPARE(parsed.headless, headless);
    }

    void registrationSwitchesEndAtOnce()
    {
        for (const char *sw : {"/regserver", "/UnRegServer", "-regserver"}) {
            ServerOptions parsed;
            QString error;
            QVERIFY(parseServerOptions({QStringLiteral("LmServer"), QString::fromLatin1(sw)}, QString(), parsed, error));
            QVERIFY(parsed.registrationOnly);
        }
    }

    void defaultRootIsBesideTheProgram()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Server/data")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
        QCOMPARE(defaultInstallRoot(root.filePath(QStringLiteral("bin"))), QDir(root.path()).absolutePath());
        QTemporaryDir elsewhere;
        QVERIFY(defaultInstallRoot(elsewhere.path()).endsWith(QStringLiteral("/lanmu")));
    }
};

QTEST_MAIN(ServerWindowTest)
#include "tst_server_window.moc"
