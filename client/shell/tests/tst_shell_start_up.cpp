/*
 * Exercises the client's start-up path with Qt Test: the server-address dialog and SysConfig.ini
 * parsing, the account-set connection dialog, the user login dialog with its failure counters, the
 * first-run demo data import, and StartUp, which chains these dialogs into the main window. Each
 * test builds its own ShellFixture, which supplies the connection, data, paths, recorded message
 * boxes and desktop calls the dialogs use. Login tests set appContext().AccountNo before a
 * LoginDialog is built, because the dialog opens that account set when it is constructed. Modal
 * sequences are scripted with ModalDriver by queuing one handler per window object name, in the
 * order StartUp shows the dialogs.
 */
#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/data/SysConfig.h"
#include "client/shell/StartUp.h"
#include "client/shell/TFrmSeverAdress.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMain.h"
#include "client/shell/TfrmMDIClient.h"
#include "client/shell/TfrmZTLogin.h"
#include "platform/core/ComputerName.h"
#include "platform/core/IniFile.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/ChineseFonts.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/PasswordEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

using namespace lm;
using namespace lm::shell;
using widgets::MessageIcon;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are created first so tests can write to fixture paths that do not exist yet.
    // A failing QVERIFY only returns from this helper; the failure is still recorded, but the
    // calling test goes on.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QPushButton *button(QWidget *w, const char *name)
{
    // Yields null when no push button has that object name, so callers that click it at once
    // depend on the name being right.
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

// Wraps a shown TfrmLogin together with its code box, password edit and OK button, looked up by
// object name, so a test can type and submit a login in one call.
struct LoginDialog
{
    // The comma expression opens the fixture's connection before f.data is passed, so the dialog
    // is built against an open connection. Because the dialog is a member, it exists before the
    // body looks up its children.
    explicit LoginDialog(ShellFixture &f)
        : dialog((f.connection.open(), f.data), f.paths)
    {
        dialog.show();
        code = dialog.findChild<widgets::LookupComboBox *>(QStringLiteral("cmbUserCode"));
        password = dialog.findChild<widgets::PasswordEdit *>(QStringLiteral("edtPassword"));
        ok = button(&dialog, "btnOK");
    }
    // Setting the edit text directly, rather than choosing a list entry, lets codes that are not
    // in the list, such as "nobody", be submitted. The click runs the dialog's check at once.
    void tryLogin(const QString &user, const QString &pass)
    {
        code->setEditText(user);
        password->setText(pass);
        ok->click();
    }

    TfrmLogin dialog;
    widgets::LookupComboBox *code;
    widgets::PasswordEdit *password;
    QPushButton *ok;
};

} // namespace

class ShellStartUpTest : public QObject
{
    Q_OBJECT

private slots:
    // Fonts are installed once, before any test, so Chinese titles and labels have a font to
    // render with.
    void initTestCase() { widgets::installChineseFonts(); }

    void addressDialogCreatesSysConfigWithLoopback()
    {
        ShellFixture f;
        QVERIFY(!QFile::exists(f.paths.sysConfigFile()));
        TFrmSeverAdress dialog(f.paths.sysConfigFile());
        dialog.show();
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(IniFile(f.paths.sysConfigFile()).readString(QStringLiteral("hostname"), QStringLiteral("hostname")),
                 QStringLiteral("127.0.0.1"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("服务器名称或IP地址"));
        button(&dialog, "btnCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void addressDialogReadsAnyHostNameLine()
    {
        // A bare key in another case, with no section and a CRLF ending, is still read as the
        // host.
        ShellFixture f;
        writeFile(f.paths.sysConfigFile(), "HOSTNAME=server1\r\n");
        TFrmSeverAdress dialog(f.paths.sysConfigFile());
        dialog.show();
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("server1"));
    }

    void addressDialogTrimsTheHost()
    {
        // The spaces around the typed host are trimmed before saving. The raw bytes are then
        // checked as well, showing the key is written in lower case and the line ends with CRLF.
        ShellFixture f;
        TFrmSeverAdress dialog(f.paths.sysConfigFile());
        dialog.show();
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        edit->setText(QStringLiteral("  10.0.0.5  "));
        button(&dialog, "btnOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(client::SysConfig::readHost(f.paths.sysConfigFile()), QStringLiteral("10.0.0.5"));
        QVERIFY(QFile(f.paths.sysConfigFile()).open(QIODevice::ReadOnly));
        QFile file(f.paths.sysConfigFile());
        file.open(QIODevice::ReadOnly);
        QVERIFY(file.readAll().contains("hostname=10.0.0.5\r\n"));
    }

    // A file holding only a port line means this computer: the dialog shows 127.0.0.1, and
    // confirming it leaves the file as it was.
    void addressDialogKeepsAPortOnlyFile()
    {
        ShellFixture f;
        writeFile(f.paths.sysConfigFile(), "port=2345\r\n");
        TFrmSeverAdress dialog(f.paths.sysConfigFile());
        dialog.show();
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QStringLiteral("127.0.0.1"));
        button(&dialog, "btnOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QFile file(f.paths.sysConfigFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("port=2345\r\n"));
        client::ClientConnection tcp;
        client::connectFromSysConfig(tcp, f.paths.sysConfigFile());
        QCOMPARE(tcp.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(tcp.port(), quint16(2345));
    }

    void sysConfigHostAndPort_data()
    {
        // Each row gives raw file bytes and the host and port that readHost and readPort must
        // return. Rows without a usable port expect 2110, and rows without a usable host expect
        // 127.0.0.1.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("written form") << QByteArray("[hostname]\r\nhostname=srv\r\n") << "srv" << 2110;
        QTest::newRow("bare line") << QByteArray("HOSTNAME=server1") << "server1" << 2110;
        // The key is matched without regard to case in whatever section it sits, and the first
        // match wins, so the host is "one".
        QTest::newRow("first wins, any section") << QByteArray("[a]\nx=1\n[b]\nHostName=one\nhostname=two\n") << "one" << 2110;
        QTest::newRow("port") << QByteArray("[hostname]\nhostname=h\nport=2345\n") << "h" << 2345;
        // 70000 does not fit a 16-bit port, so the row expects the default instead.
        QTest::newRow("bad port") << QByteArray("hostname=h\nPort=70000\n") << "h" << 2110;
        QTest::newRow("gbk host") << QByteArray("hostname=\xb7\xfe\xce\xf1\xc6\xf7\n") << QStringLiteral("服务器") << 2110;
        QTest::newRow("port only") << QByteArray("port=2345\n") << "127.0.0.1" << 2345;
        // An empty value counts as no host at all.
        QTest::newRow("empty host") << QByteArray("[hostname]\nhostname=\n") << "127.0.0.1" << 2110;
    }
    void sysConfigHostAndPort()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, host);
        QFETCH(int, port);
        // A QTemporaryDir is enough here because only file parsing is checked; no fixture is
        // needed.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("SysConfig.ini"));
        writeFile(file, content);
        QCOMPARE(client::SysConfig::readHost(file), host);
        QCOMPARE(int(client::SysConfig::readPort(file)), port);
    }

    void installRootDefault()
    {
        QTemporaryDir dir;
        // The program folder is dir/bin. Its parent becomes the default install root only once a
        // "Client" folder exists beside bin, which the two checks before and after mkpath show.
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        const QString program = dir.filePath(QStringLiteral("bin"));
        QVERIFY(client::ClientPaths::defaultInstallRoot(program) != QDir(dir.path()).absolutePath());
        QDir(dir.path()).mkpath(QStringLiteral("Client"));
        QCOMPARE(client::ClientPaths::defaultInstallRoot(program), QDir(dir.path()).absolutePath());
        // ClientPaths derives every file from the root: Client/SysConfig.ini,
        // Client/System/Login.ini and Server/data/Backup.
        const client::ClientPaths paths(dir.path());
        QCOMPARE(paths.sysConfigFile(), dir.filePath(QStringLiteral("Client/SysConfig.ini")));
        QCOMPARE(paths.loginIniFile(), dir.filePath(QStringLiteral("Client/System/Login.ini")));
        QCOMPARE(paths.backupDir(), dir.filePath(QStringLiteral("Server/data/Backup")));
    }

    void connectionStepWritesComputerNameWhenMissing()
    {
        // With no SysConfig.ini, connecting writes this computer's name as the host and also
        // connects to it; result.connected shows the fixture's connection accepts that host.
        ShellFixture f;
        const client::ConnectResult result = client::connectFromSysConfig(f.connection, f.paths.sysConfigFile());
        QVERIFY(result.connected);
        QCOMPARE(client::SysConfig::readHost(f.paths.sysConfigFile()), GetLocalComputerName());
        QCOMPARE(f.connection.host(), GetLocalComputerName());
    }

    void unreachableServerEndsWithItsMessage()
    {
        ShellFixture f;
        // Port 1 on loopback makes the connect fail.
        writeFile(f.paths.sysConfigFile(), "[hostname]\r\nhostname=127.0.0.1\r\nport=1\r\n");
        client::ClientConnection tcp; // the real socket client; nothing listens on port 1
        // The dialog tries to connect in its constructor. The failure, its single message and the
        // disabled OK button are therefore all in place before anything is clicked.
        TfrmZTLogin dialog(tcp, f.paths.sysConfigFile());
        QVERIFY(!dialog.connected());
        QVERIFY(!button(&dialog, "btnOK")->isEnabled());
        // The message names the address and port tried, with the socket's reason below.
        QCOMPARE(f.messages.texts().size(), 1);
        const QStringList lines = f.messages.texts().first().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), QStringLiteral("找不到服务器 127.0.0.1:1，请检查本软件包安装目录下面的SysConfig.ini配置文件！"));
        // The second line carries the socket's own error text, which varies, so only its prefix is
        // compared, and all lines are printed joined with "|" if the check fails.
        QVERIFY2(lines.size() == 2 && lines.last().startsWith(QStringLiteral("无法连接服务器 127.0.0.1:1：")),
                 qPrintable(lines.join(QLatin1Char('|'))));
    }

    void firstLoginAsSysWithEmptyPassword()
    {
        // The fixture's account set lists only SYS, offered by default and accepted with an empty
        // password. A successful login fills appContext with user id 1, the user and group names
        // and the local machine name, and shows no message.
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        QVERIFY(login.dialog.accountSetOpened());
        QCOMPARE(login.dialog.windowTitle(), QStringLiteral("用户登录"));
        QCOMPARE(login.code->currentText(), QStringLiteral("SYS"));
        QVERIFY(login.ok->isEnabled());
        QCOMPARE(login.code->model()->rowCount(), 1);
        login.ok->click();
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        const client::AppContext &context = client::appContext();
        QCOMPARE(context.UserCode, QStringLiteral("SYS"));
        QCOMPARE(context.UserId, 1);
        QCOMPARE(context.UserName, QStringLiteral("系统管理员"));
        QCOMPARE(context.GroupName, QStringLiteral("系统管理员"));
        QCOMPARE(context.MachineName, GetLocalComputerName());
        QVERIFY(f.messages.shown().isEmpty());
    }

    void enterWalksThroughTheLogin()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // The window must be exposed before focus and key clicks take effect. Enter moves focus
        // from the code to the password to OK instead of submitting early; only Enter on OK
        // accepts.
        QVERIFY(QTest::qWaitForWindowExposed(&login.dialog));
        login.code->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), login.password);
        QTest::keyClick(login.password, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), login.ok);
        QVERIFY(login.dialog.isVisible());
        QTest::keyClick(login.ok, Qt::Key_Return);
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
    }

    void fifthWrongCodeEndsTheLogin()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // Four unknown codes each show an error box and leave the dialog open; the fifth ends it
        // as Rejected.
        for (int i = 0; i < 4; ++i)
            login.tryLogin(QStringLiteral("nobody"), QString());
        QVERIFY(login.dialog.isVisible());
        QCOMPARE(f.messages.shown().size(), 4);
        QCOMPARE(f.messages.last().text, QStringLiteral("无效的用户代码,请重新输入!"));
        QCOMPARE(f.messages.last().title, QStringLiteral("系统登录"));
        QCOMPARE(f.messages.last().icon, MessageIcon::Error);
        login.tryLogin(QStringLiteral("nobody"), QString());
        QVERIFY(!login.dialog.isVisible());
        QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
    }

    void codesAndPasswordsAreCountedApart()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // Interleaving four wrong codes with four wrong passwords leaves each counter at 4 and the
        // dialog open, so the two are counted separately toward their own limit of five.
        for (int i = 0; i < 4; ++i) {
            login.tryLogin(QStringLiteral("nobody"), QString());
            login.tryLogin(QStringLiteral("SYS"), QStringLiteral("wrong"));
        }
        QVERIFY(login.dialog.isVisible());
        QCOMPARE(login.dialog.wrongCodes(), 4);
        QCOMPARE(login.dialog.wrongPasswords(), 4);
        QCOMPARE(f.messages.last().text, QStringLiteral("无效的密码, 请重新输入!"));
        // "sys" in lower case is accepted, so user codes are matched without regard to case.
        login.tryLogin(QStringLiteral("sys"), QString());
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
    }

    void fifthWrongPasswordEndsTheLogin()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // Five wrong passwords for a valid code end the dialog, in the same way as five wrong
        // codes.
        for (int i = 0; i < 5; ++i)
            login.tryLogin(QStringLiteral("SYS"), QStringLiteral("x"));
        QVERIFY(!login.dialog.isVisible());
        QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
    }

    void passwordsCompareExactly()
    {
        ShellFixture f;
        f.markFirstRunDone();
        // The doubled quote in the SQL literal stores the code O'K, and the password is stored as
        // "Pw".
        f.exec(QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (2, 'O''K', '老王', 'Pw', '系统管理员')"));
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // "pw" counts as a wrong password, so password comparison is case-sensitive. The quote in
        // the code does not disturb the lookup.
        login.tryLogin(QStringLiteral("O'K"), QStringLiteral("pw"));
        QCOMPARE(login.dialog.wrongPasswords(), 1);
        login.tryLogin(QStringLiteral("O'K"), QStringLiteral("Pw"));
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QCOMPARE(client::appContext().UserName, QStringLiteral("老王"));
        QCOMPARE(client::appContext().UserPassword, QStringLiteral("Pw")); // the value typed
    }

    void bypassAttemptIsAWrongCode()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // A code holding quotes and an always-true comparison is looked up as plain text. It
        // matches no user, counts as one wrong code and leaves UserCode empty.
        login.tryLogin(QStringLiteral("x' or '1'='1"), QString());
        QVERIFY(login.dialog.isVisible());
        QCOMPARE(login.dialog.wrongCodes(), 1);
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("无效的用户代码,请重新输入!")});
        QVERIFY(client::appContext().UserCode.isEmpty());
    }

    void lastCodeIsOfferedAgain()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        {
            LoginDialog login(f);
            login.tryLogin(QStringLiteral("wrong1"), QString());
            button(&login.dialog, "btnCancel")->click();
        }
        QCOMPARE(IniFile(f.paths.loginIniFile()).readString(GetLocalComputerName(), QStringLiteral("uCode")),
                 QStringLiteral("wrong1"));
        LoginDialog again(f);
        QCOMPARE(again.code->currentText(), QStringLiteral("wrong1"));
    }

    void clearingTheCodeDisablesOk()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        QVERIFY(login.ok->isEnabled());
        // Key events are used rather than setEditText so the dialog's text-change handling runs.
        // OK is enabled only while the code text is non-empty.
        login.code->lineEdit()->selectAll();
        QTest::keyClick(login.code->lineEdit(), Qt::Key_Delete);
        QVERIFY(login.code->currentText().isEmpty());
        QVERIFY(!login.ok->isEnabled());
        QTest::keyClicks(login.code->lineEdit(), QStringLiteral("S"));
        QVERIFY(login.ok->isEnabled());
    }

    void firstRunImportsDemoDataAfterLoginSkippingBadLines()
    {
        // Without markFirstRunDone the fixture is at its first start. After a successful login,
        // lines that fail, including blank ones, are skipped and the rest still run, so rows 901,
        // 902 and 904 exist.
        ShellFixture f;
        writeFile(f.paths.demoFile(),
                  "insert into BM (ID, MC) values (901, 'a')\r\n"
                  "insert into BM (ID, MC) values (902, 'b')\r\n"
                  "this is not sql\r\n"
                  "\r\n"
                  "insert into BM (ID, MC) values (904, 'd')\r\n");
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // Nothing runs before the login: the server allows no statement then.
        QVERIFY(login.dialog.isVisible());
        QVERIFY(QFile::exists(f.paths.demoFile()));
        QVERIFY(!QDir(f.paths.systemDir()).exists());
        QVERIFY(f.desktop.openedUrls().isEmpty());
        login.tryLogin(QStringLiteral("SYS"), QString());
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        // After the import, the system folder exists, the demo file is gone, one URL has been
        // opened on the desktop and no message has been shown.
        QVERIFY(QDir(f.paths.systemDir()).exists());
        QVERIFY(!QFile::exists(f.paths.demoFile()));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from BM where ID in (901, 902, 904)")).toInt(), 3);
        QCOMPARE(f.desktop.openedUrls().size(), 1);
        QVERIFY(f.messages.shown().isEmpty());
    }

    void theShippedDemoDataLoadsAfterLogin()
    {
        ShellFixture f;
        QVERIFY(QFile::exists(f.paths.demoFile()));
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // ZH is empty until the login succeeds; the shipped file then fills ZH and adds rows to
        // BM.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ZH")).toInt(), 0);
        login.tryLogin(QStringLiteral("SYS"), QString());
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QVERIFY(!QFile::exists(f.paths.demoFile()));
        QVERIFY(f.scalar(QStringLiteral("select count(*) from ZH")).toInt() > 0);
        QVERIFY(f.scalar(QStringLiteral("select count(*) from BM")).toInt() > 1);
    }

    // A set whose catalogues already hold rows of their own is left alone; the file is used
    // up all the same.
    void demoDataSkipsAnAccountSetInUse()
    {
        ShellFixture f;
        f.exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (7, '自己的现金', 0, 0, 0)"));
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        login.tryLogin(QStringLiteral("SYS"), QString());
        QCOMPARE(login.dialog.result(), int(QDialog::Accepted));
        QVERIFY(!QFile::exists(f.paths.demoFile()));
        QVERIFY(QDir(f.paths.systemDir()).exists());
        // The counts show that nothing from the demo file was added to ZH, BM or YG, and no
        // message was shown.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ZH")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from BM")).toInt(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from YG")).toInt(), 0);
        QVERIFY(f.messages.shown().isEmpty());
    }

    // Cancelling the first login leaves the first start to the next one.
    void cancelledFirstLoginKeepsTheFirstStart()
    {
        ShellFixture f;
        client::appContext().AccountNo = QStringLiteral("001");
        {
            LoginDialog login(f);
            login.tryLogin(QStringLiteral("nobody"), QString());
            button(&login.dialog, "btnCancel")->click();
        }
        // After the cancel, there is no system folder, the demo file is still present and ZH is
        // still empty.
        QVERIFY(!QDir(f.paths.systemDir()).exists());
        QVERIFY(QFile::exists(f.paths.demoFile()));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from ZH")).toInt(), 0);
    }

    void unreadableDemoDataEndsStartUp()
    {
        ShellFixture f;
        QFile::remove(f.paths.demoFile());
        QDir().mkpath(f.paths.demoFile()); // a folder where the file should be cannot be read
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // Nothing is read before the login, so no message appears yet. The read fails only after
        // SYS is accepted; it then shows one message and ends the dialog as Rejected.
        QVERIFY(f.messages.shown().isEmpty());
        login.tryLogin(QStringLiteral("SYS"), QString());
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("加载演示数据失败！")});
        QVERIFY(!login.dialog.isVisible());
        QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
    }

    // A login call that fails (the server closed the connection after too many failures, or
    // it broke) ends the dialog with the reason.
    void failedLoginCallEndsTheDialog()
    {
        ShellFixture f;
        f.markFirstRunDone();
        client::appContext().AccountNo = QStringLiteral("001");
        LoginDialog login(f);
        // Closing the connection after the dialog is open makes the login call itself fail. The
        // message text starts with a fixed prefix followed by the reason, and no user is recorded.
        f.connection.close();
        login.tryLogin(QStringLiteral("SYS"), QString());
        QVERIFY(!login.dialog.isVisible());
        QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
        QCOMPARE(f.messages.last().title, QStringLiteral("系统登录"));
        QVERIFY2(f.messages.last().text.startsWith(QStringLiteral("登录失败：")), qPrintable(f.messages.last().text));
        QVERIFY(client::appContext().UserCode.isEmpty());
    }

    void accountSetThatCannotOpenDisablesLogin()
    {
        ShellFixture f;
        f.markFirstRunDone();
        // An account number that points outside the account folder cannot be opened. The dialog
        // then disables the code, the password and OK, so no login can be tried.
        client::appContext().AccountNo = QStringLiteral("../001");
        LoginDialog login(f);
        QVERIFY(!login.dialog.accountSetOpened());
        QVERIFY(!login.ok->isEnabled());
        QVERIFY(!login.code->isEnabled());
        QVERIFY(!login.password->isEnabled());
    }

    void startUpReachesTheMainWindow()
    {
        ShellFixture f;
        f.markFirstRunDone();
        testing::ModalDriver driver;
        // The handlers are queued in the order StartUp shows the dialogs: server address, account
        // set, then user login.
        driver.next(QStringLiteral("FrmSeverAdress"), [](QWidget *w) { button(w, "btnOK")->click(); });
        driver.next(QStringLiteral("frmZTLogin"), [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("岚木记账财务软件V1.0"));
            button(w, "btnOK")->click();
        });
        driver.next(QStringLiteral("frmLogin"), [](QWidget *w) { button(w, "btnOK")->click(); });
        StartUp startUp(f.connection, f.paths);
        // A splash delay of zero keeps run() from waiting before the first dialog.
        startUp.setSplashDelay(0);
        std::unique_ptr<TfrmMain> main = startUp.run();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QStringLiteral("岚木记账财务软件V1.0"));
        QCOMPARE(client::appContext().AccountNo, QStringLiteral("001"));
        // The main window shows the opened account set's name in Panel1, has a navigation panel
        // and one MDI subwindow, and sets the application title.
        QCOMPARE(main->findChild<QLabel *>(QStringLiteral("Panel1"))->text(), QStringLiteral("帐套：演示帐套"));
        QVERIFY(main->navigationPanel());
        QCOMPARE(main->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(widgets::applicationTitle(), QStringLiteral("岚木记账财务软件"));
        // The queued Yes answers the confirmation asked on close, so the close goes through, and
        // closing the main window also closes the connection.
        f.messages.answer(widgets::MessageButton::Yes);
        main->close();
        QVERIFY(!f.connection.isOpen());
        // The application title is global state, so it is cleared for the tests that follow.
        widgets::setApplicationTitle(QString());
    }

    void cancellingAnyDialogEndsStartUp_data()
    {
        // step is the index of the dialog that receives Cancel; each dialog before it receives OK.
        QTest::addColumn<int>("step");
        QTest::newRow("address") << 0;
        QTest::newRow("account set") << 1;
        QTest::newRow("login") << 2;
    }
    void cancellingAnyDialogEndsStartUp()
    {
        QFETCH(int, step);
        ShellFixture f;
        f.markFirstRunDone();
        testing::ModalDriver driver;
        const QStringList names = {QStringLiteral("FrmSeverAdress"), QStringLiteral("frmZTLogin"), QStringLiteral("frmLogin")};
        for (int i = 0; i <= step; ++i) {
            const char *which = i == step ? "btnCancel" : "btnOK";
            driver.next(names.at(i), [which](QWidget *w) { button(w, which)->click(); });
        }
        StartUp startUp(f.connection, f.paths);
        startUp.setSplashDelay(0);
        // run() gives back no main window. driver.finished() shows that every queued dialog
        // actually appeared, and the connection ends closed with no message shown.
        QVERIFY(!startUp.run());
        QVERIFY(driver.finished());
        QVERIFY(driver.failures().isEmpty());
        QVERIFY(!f.connection.isOpen());
        QVERIFY(f.messages.shown().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication the widgets need; the moc include is required because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ShellStartUpTest)
#include "tst_shell_start_up.moc"
