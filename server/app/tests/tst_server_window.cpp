/*
 * Exercises the server's main window, its tray, the administrator password dialog and command-line
 * parsing with Qt Test. Each window test builds a StatementLog and a TfrmMains over it, then feeds
 * the log or clicks child widgets found by object name, and checks what the window shows.
 * QTRY_COMPARE is used wherever the view may catch up with the log after a delay. The option tests
 * are data-driven: each *_data slot fills a table of argument lists and expected results, and the
 * matching slot runs parseServerOptions once per row. Every slot builds its own objects, so no
 * state passes from one test to the next.
 */
#include "server/app/AdministratorPasswordDialog.h"
#include "server/app/ServerOptions.h"
#include "server/app/ServerTray.h"
#include "server/app/ServerWindow.h"
#include "server/modules/AdministratorPassword.h"
#include "server/modules/StatementLog.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace lm::server;

class ServerWindowTest : public QObject
{
    Q_OBJECT

private slots:
    // Checks the fixed 600x369 size, a minimize button without a maximize button, and the labels
    // of three named controls. Visibility is only meaningful once the window is exposed, hence the
    // wait before checking that memLog is shown and memOther starts hidden.
    void windowTitleSizeAndControls()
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
        // The refused statement is added second but must appear first, with the "Not Execute: "
        // prefix. Each entry ends in a blank line, so two entries give four newlines in all.
        log.addStatement(QStringLiteral("select * from ZH"));
        log.addRefused(QStringLiteral("update ZH"));
        // QTRY_COMPARE retries until a timeout, so the test passes even if the window's text is
        // updated after the log changes.
        QTRY_COMPARE(window.shownLog(), QStringLiteral("Not Execute: update ZH\n\nselect * from ZH\n\n"));

        // Clicking btnClear must empty the StatementLog itself, not just the view, which is why
        // log.text() is checked before the display.
        QTest::mouseClick(window.findChild<QPushButton *>("btnClear"), Qt::LeftButton);
        QCOMPARE(log.text(), QString());
        QTRY_COMPARE(window.shownLog(), QString());
        // After clearing, a new statement starts a fresh log: one entry reads "select 1" plus a
        // blank line, with no trace of the old ones.
        log.addStatement(QStringLiteral("select 1"));
        QTRY_COMPARE(window.shownLog(), QStringLiteral("select 1\n\n"));
    }

    // Four threads each add 50 statements to one shared StatementLog at the same time. The test
    // checks that none of the 200 is lost and that each thread's own order survives.
    void statementsFromSessionThreadsReachTheWindow()
    {
        StatementLog log;
        TfrmMains window(log);
        constexpr int Sessions = 4;
        constexpr int Statements = 50;
        std::vector<std::unique_ptr<QThread>> sessions;
        for (int s = 0; s < Sessions; ++s) {
            // s is captured by value because the loop variable moves on while the threads run. log
            // is captured by reference because it outlives every thread, and each thread is waited
            // for below.
            sessions.emplace_back(QThread::create([&log, s] {
                for (int n = 0; n < Statements; ++n)
                    log.addStatement(QStringLiteral("select %1 from T%2").arg(n).arg(s));
            }));
            sessions.back()->start();
        }
        for (const auto &session : sessions)
            QVERIFY(session->wait(10000));
        // The log's own text separates entries with CRLF blank lines. Splitting on "\r\n\r\n"
        // gives one string per statement, and SkipEmptyParts drops the empty piece left after the
        // last separator.
        const QStringList entries = log.text().split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(entries.size(), Sessions * Statements);
        // Each session's statements stay in their order, newest first.
        for (int s = 0; s < Sessions; ++s) {
            const QString table = QStringLiteral(" from T%1").arg(s);
            QStringList own;
            for (const QString &entry : entries) {
                if (entry.endsWith(table))
                    own.append(entry);
            }
            QCOMPARE(own.size(), Statements);
            // Newest first means each session's list starts with its last statement and ends with
            // its first. For session 2 that is "select 49 from T2" first and "select 0 from T2"
            // last.
            QCOMPARE(own.constFirst(), QStringLiteral("select %1 from T%2").arg(Statements - 1).arg(s));
            QCOMPARE(own.constLast(), QStringLiteral("select 0 from T%1").arg(s));
        }
        QString shown = log.text();
        // The window shows the same entries with LF line ends, so the log text is normalised
        // before it is compared with the view.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTRY_COMPARE(window.shownLog(), shown);
    }

    // The first click on btnOther shows memOther and gives the splitter's second pane 94 pixels. A
    // second click hides the pane again.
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
        // sizes().value(1) returns 0 instead of failing when the splitter has only one pane.
        QCOMPARE(window.findChild<QSplitter *>("splitter")->sizes().value(1), 94);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!other->isVisible());
    }

    // addOtherMessage must reveal memOther on its own, without the toggle button, and the pane
    // must hold exactly the message text.
    void otherMessageShowsItself()
    {
        StatementLog log;
        TfrmMains window(log);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.addOtherMessage(QStringLiteral("未设置服务器管理员密码"));
        auto *other = window.findChild<QPlainTextEdit *>("memOther");
        QVERIFY(other->isVisible());
        QCOMPARE(other->toPlainText(), QStringLiteral("未设置服务器管理员密码"));
    }

    // The button only emits administratorPasswordRequested and opens nothing itself. The dialog is
    // then tested on its own, over an AdministratorPassword stored in an LmServer.ini inside a
    // temporary directory, so no real settings are touched.
    void administratorPasswordCommand()
    {
        StatementLog log;
        TfrmMains window(log);
        QSignalSpy requested(&window, &TfrmMains::administratorPasswordRequested);
        auto *button = window.findChild<QPushButton *>("btnAdminPassword");
        QCOMPARE(button->text(), QStringLiteral("设置管理员密码..."));
        button->click();
        QCOMPARE(requested.count(), 1);

        QTemporaryDir dir;
        AdministratorPassword password(dir.filePath(QStringLiteral("LmServer.ini")));
        AdministratorPasswordDialog dialog(password);
        auto *first = dialog.findChild<QLineEdit *>("edtPassword");
        auto *second = dialog.findChild<QLineEdit *>("edtConfirm");
        auto *error = dialog.findChild<QLabel *>("lblError");
        // Both entries are masked; the check covers only the first field.
        QCOMPARE(first->echoMode(), QLineEdit::Password);
        dialog.show();
        // Entries that differ: said in the dialog, nothing stored.
        first->setText(QStringLiteral("甲乙 1"));
        second->setText(QStringLiteral("甲乙 2"));
        // With entries that differ, accept() must leave the dialog open and show lblError with the
        // mismatch text. isSet() then confirms that nothing was written.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("两次输入的密码不一致"));
        QVERIFY(!password.isSet());

        second->setText(QStringLiteral("甲乙 1"));
        // Once both fields match, accept() closes the dialog with Accepted, and the stored
        // password verifies against the same text, including its non-ASCII characters and the
        // space.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(password.verify(QStringLiteral("甲乙 1")));

        // Both empty: cleared.
        AdministratorPasswordDialog clearing(password);
        clearing.accept();
        QCOMPARE(clearing.result(), int(QDialog::Accepted));
        QVERIFY(!password.isSet());
    }

    // Toggling chkTop sets and then clears WindowStaysOnTopHint. In Qt, changing a widget's window
    // flags hides it, so the isVisible checks confirm the window is shown again after each change.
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
        // The tray only emits closeServerRequested; the test connects that signal to the window's
        // close itself. Triggering the menu action must make the window emit closed exactly once.
        QObject::connect(&tray, &ServerTray::closeServerRequested, &window, &QWidget::close);
        QSignalSpy closed(&window, &TfrmMains::closed);
        tray.menu()->findChild<QAction *>("actCloseServer")->trigger();
        QCOMPARE(closed.count(), 1);
    }

    // The tray tooltip must be the server's name. The menu must show only the close-server action,
    // keep the data export and data import actions in that order but hidden, and carry a real
    // icon.
    void trayTipAndMenu()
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

    // An empty root column means the root is expected to come from defaultInstallRoot of the
    // program directory. Port 2110 is the default, and port 0 is accepted. Ports above 65535,
    // non-numeric ports, unknown options and stray positional words are refused.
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
        // The second argument is the program's own directory; the default root is derived from it
        // when --root is absent.
        QCOMPARE(parseServerOptions(arguments, QStringLiteral("/opt/lm/bin"), parsed, error), accepted);
        // An error text is expected exactly when parsing is refused, and none when it is accepted.
        QCOMPARE(error.isEmpty(), accepted);
        // The parsed fields are only checked for accepted rows, since a refused parse leaves them
        // unspecified for this test.
        if (!accepted)
            return;
        QCOMPARE(parsed.root, root.isEmpty() ? defaultInstallRoot(QStringLiteral("/opt/lm/bin")) : root);
        QCOMPARE(int(parsed.port), port);
        QCOMPARE(parsed.headless, headless);
    }

    void limitOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("maxConnections");
        QTest::addColumn<int>("statementTimeoutSeconds");
        // The defaults are 200 connections and a 120-second statement timeout. Zero connections, a
        // negative or non-numeric timeout, and a timeout of 3000000 seconds are all refused.
        QTest::newRow("defaults") << QStringList{"LmServer"} << true << 200 << 120;
        QTest::newRow("both") << QStringList{"LmServer", "--max-connections", "5", "--statement-timeout", "600"} << true
                              << 5 << 600;
        QTest::newRow("no connections") << QStringList{"LmServer", "--max-connections", "0"} << false << 0 << 0;
        QTest::newRow("negative timeout") << QStringList{"LmServer", "--statement-timeout", "-1"} << false << 0 << 0;
        QTest::newRow("timeout not a number") << QStringList{"LmServer", "--statement-timeout", "2m"} << false << 0 << 0;
        QTest::newRow("timeout too long") << QStringList{"LmServer", "--statement-timeout", "3000000"} << false << 0 << 0;
    }
    void limitOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(int, maxConnections);
        QFETCH(int, statementTimeoutSeconds);
        ServerOptions parsed;
        QString error;
        QCOMPARE(parseServerOptions(arguments, QString(), parsed, error), accepted);
        QCOMPARE(error.isEmpty(), accepted);
        if (!accepted)
            return;
        QCOMPARE(parsed.maxConnections, maxConnections);
        QCOMPARE(parsed.statementTimeoutSeconds, statementTimeoutSeconds);
        // The usage text must document both limit options with their placeholders.
        QVERIFY(serverUsage().contains(QStringLiteral("--max-connections <N>")));
        QVERIFY(serverUsage().contains(QStringLiteral("--statement-timeout <S>")));
    }

    // TLS is on by default, and --no-tls turns it off. --tls-cert and --tls-key must come
    // together, and a lone one of either gets the same refusal. --no-tls together with a
    // certificate is refused. --fingerprint sets printFingerprint.
    void transportOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("noTls");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<bool>("fingerprint");
        QTest::addColumn<QString>("refusal");
        const QString together = QStringLiteral("--tls-cert 与 --tls-key 须一同给出");
        QTest::newRow("tls by default") << QStringList{"LmServer"} << true << false << QString() << false << QString();
        QTest::newRow("plain") << QStringList{"LmServer", "--no-tls"} << true << true << QString() << false << QString();
        QTest::newRow("site certificate")
            << QStringList{"LmServer", "--tls-cert", "/etc/lm/s.crt", "--tls-key", "/etc/lm/s.key"} << true << false
            << QStringLiteral("/etc/lm/s.crt") << false << QString();
        QTest::newRow("fingerprint") << QStringList{"LmServer", "--fingerprint"} << true << false << QString() << true
                                     << QString();
        QTest::newRow("certificate without key") << QStringList{"LmServer", "--tls-cert", "/etc/lm/s.crt"} << false
                                                 << false << QString() << false << together;
        QTest::newRow("key without certificate") << QStringList{"LmServer", "--tls-key", "/etc/lm/s.key"} << false
                                                 << false << QString() << false << together;
        QTest::newRow("plain with a certificate")
            << QStringList{"LmServer", "--no-tls", "--tls-cert", "/etc/lm/s.crt", "--tls-key", "/etc/lm/s.key"} << false
            << false << QString() << false << QStringLiteral("--no-tls 不能与 --tls-cert 一同使用");
    }
    void transportOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, accepted);
        QFETCH(bool, noTls);
        QFETCH(QString, certificate);
        QFETCH(bool, fingerprint);
        QFETCH(QString, refusal);
        ServerOptions parsed;
        QString error;
        QCOMPARE(parseServerOptions(arguments, QString(), parsed, error), accepted);
        // The exact error text is compared here, so accepted rows must leave error empty.
        QCOMPARE(error, refusal);
        if (!accepted)
            return;
        QCOMPARE(parsed.noTls, noTls);
        QCOMPARE(parsed.tlsCertificate, certificate);
        // A key path must be present exactly when a certificate path is expected.
        QCOMPARE(parsed.tlsKey.isEmpty(), certificate.isEmpty());
        QCOMPARE(parsed.printFingerprint, fingerprint);
    }

    // SQLite is the default engine. The database name defaults to lmsys even when SQLite is
    // chosen. PostgreSQL without --pg leaves the connection string empty. --pg is refused unless
    // the engine is postgresql.
    void engineOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("postgresql");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("refusal");
        const QString badName =
            QStringLiteral("--pg-database 须以小写字母开头，只含小写字母、数字和下划线，最长 20 个字符：%1");
        QTest::newRow("sqlite by default") << QStringList{"LmServer"} << false << QString() << "lmsys" << QString();
        QTest::newRow("sqlite named") << QStringList{"LmServer", "--engine", "sqlite"} << false << QString() << "lmsys"
                                      << QString();
        QTest::newRow("postgresql on the local socket") << QStringList{"LmServer", "--engine", "postgresql"} << true
                                                        << QString() << "lmsys" << QString();
        QTest::newRow("postgresql elsewhere")
            << QStringList{"LmServer", "--engine", "postgresql", "--pg", "host=db1 user=lm", "--pg-database", "books_2"}
            << true << "host=db1 user=lm" << "books_2" << QString();
        QTest::newRow("unknown engine") << QStringList{"LmServer", "--engine", "mysql"} << false << QString() << QString()
                                        << QStringLiteral("--engine 只能是 sqlite 或 postgresql：mysql");
        QTest::newRow("pg without postgresql") << QStringList{"LmServer", "--pg", "host=db1"} << false << QString()
                                               << QString() << QStringLiteral("--pg 与 --pg-database 只用于 --engine postgresql");
        // Each name breaks the rule in the message: an upper-case letter, a leading digit, a
        // hyphen, 21 characters (one over 20), and a quote. Each row expects the refusal to repeat
        // the offending name.
        for (const char *name : {"Books", "1books", "books-1", "a23456789012345678901", "lm\"x"}) {
            QTest::newRow(name) << QStringList{"LmServer", "--engine", "postgresql", "--pg-database", name} << false
                                << QString() << QString() << badName.arg(QString::fromUtf8(name));
        }
    }
    void engineOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, postgresql);
        QFETCH(QString, connection);
        QFETCH(QString, database);
        QFETCH(QString, refusal);
        ServerOptions parsed;
        QString error;
        // Acceptance is read from an empty refusal column instead of a separate column.
        QCOMPARE(parseServerOptions(arguments, QString(), parsed, error), refusal.isEmpty());
        QCOMPARE(error, refusal);
        if (!refusal.isEmpty())
            return;
        QCOMPARE(parsed.engine == ServerOptions::Engine::Postgresql, postgresql);
        QCOMPARE(parsed.postgresConnection, connection);
        QCOMPARE(parsed.postgresDatabase, database);
    }

    // Registration switches are accepted with a slash or a dash and in any letter case. Each one
    // alone sets registrationOnly and still counts as a successful parse.
    void registrationSwitchesEndAtOnce()
    {
        for (const char *sw : {"/regserver", "/UnRegServer", "-regserver"}) {
            ServerOptions parsed;
            QString error;
            QVERIFY(parseServerOptions({QStringLiteral("LmServer"), QString::fromLatin1(sw)}, QString(), parsed, error));
            QVERIFY(parsed.registrationOnly);
        }
    }

    // --set-admin-password combines with --root.
    void setAdminPasswordOption()
    {
        ServerOptions parsed;
        QString error;
        QVERIFY(parseServerOptions({QStringLiteral("LmServer"), QStringLiteral("--root"), QStringLiteral("/srv/lm"),
                                    QStringLiteral("--set-admin-password")},
                                   QString(), parsed, error));
        QVERIFY(parsed.setAdminPassword);
        QCOMPARE(parsed.root, QStringLiteral("/srv/lm"));
        // The same ServerOptions is parsed again with no switch, so setAdminPassword must be reset
        // by parseServerOptions rather than kept from the earlier parse.
        QVERIFY(parseServerOptions({QStringLiteral("LmServer")}, QString(), parsed, error));
        QVERIFY(!parsed.setAdminPassword);
    }

    // A bin directory whose parent holds Server/data gives that parent as the root. A directory
    // with no such sibling gives a path ending in /lanmu.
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

// QTEST_MAIN creates the application object the widget tests need and runs every private slot. The
// moc include supplies the Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(ServerWindowTest)
#include "tst_server_window.moc"
