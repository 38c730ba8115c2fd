/*
 * End-to-end test that starts a real server process and runs the client's full start-up against it
 * over TCP. initTestCase points the client paths at the server root and writes the server's port
 * into the configuration file. Each session goes through startUp, which builds a fresh connection
 * and StartUp and scripts the server-address, account-set and login dialogs with a ModalDriver. It
 * ends with quit, which answers Yes to the exit question and tears down the window, StartUp and
 * connection in that order. The single test slot plays the whole story in order, because each step
 * depends on data the previous one saved on the server.
 */
#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/data/TData.h"
#include "client/security/SecurityWindows.h"
#include "client/security/TfrmPopedom.h"
#include "client/security/TfrmSysPassword.h"
#include "client/security/TfrmSysUser.h"
#include "client/security/TfrmUserGroupEdit.h"
#include "client/shell/StartUp.h"
#include "client/shell/TSystemSetFrm.h"
#include "client/shell/TfrmMDIClient.h"
#include "client/shell/TfrmMain.h"
#include "platform/testing/FakeDesktop.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/ScriptedMessages.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/ChineseFonts.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/PasswordEdit.h"
#include "platform/widgets/WindowRegistry.h"
#include "server/app/testing/ServerProcess.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace lm;
using widgets::MessageButton;

namespace {

using lm::testing::typeInto;

// The cash commands: the finance branch of the rights tree.
const QSet<QString> kCashCommands = {
    QStringLiteral("mnuFykz"),    QStringLiteral("mnuQtsr"),    QStringLiteral("mnuYhckqk"), QStringLiteral("mnuXjyhBb"),
    QStringLiteral("mnuBbSzLsz"), QStringLiteral("mnuBbSzHz"), QStringLiteral("mnuBbSzMx"),
};

// Selects by visible text and then emits activated(), which setCurrentIndex does not emit, so
// handlers that react only to a user's choice run; unknown text gives index -1.
void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

// Finds an MDI child by object name and casts it; nullptr when no child has that name or the cast
// fails.
template<typename T>
T *childWindow(QMdiArea *area, const char *name)
{
    for (QMdiSubWindow *window : area->subWindowList()) {
        if (window->widget()->objectName() == QLatin1String(name))
            return qobject_cast<T *>(window->widget());
    }
    return nullptr;
}

} // namespace

// A firm's administrator sets up a cashier, and the cashier starts work, against a real
// LmServer over TCP: SYS creates the group "出纳" with the cash commands and a user in it and
// tries the number of audit levels; the cashier logs in with the empty password, changes it,
// is refused with a wrong one and gets in with the new one, seeing only the cash commands.
class ShellRightsEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void administratorSetsUpACashierWhoStartsWork();

private:
    // Runs the start-up on a new connection to the main window; `login` fills the login
    // dialog and presses OK.
    std::unique_ptr<shell::TfrmMain> startUp(const std::function<void(QWidget *)> &login);
    void quit(std::unique_ptr<shell::TfrmMain> main);
    int auditLevels(client::TData &data);

    std::unique_ptr<testing::ServerProcess> m_server;
    std::unique_ptr<client::ClientPaths> m_paths;
    // StartUp is built from *m_connection, so m_startUp is reset before this connection is
    // replaced or destroyed.
    std::unique_ptr<client::ClientConnection> m_connection; // TCP, as the program connects
    std::unique_ptr<shell::StartUp> m_startUp;
    testing::ScriptedMessages m_messages;
    testing::FakeDesktop m_desktop;
};

void ShellRightsEndToEndTest::initTestCase()
{
    widgets::installChineseFonts();
    // Security and settings windows are registered so their commands open real windows instead of
    // the "not provided" message.
    client::registerSecurityWindows(widgets::WindowRegistry::instance());
    shell::registerSettingsWindows(widgets::WindowRegistry::instance());
    m_server = std::make_unique<testing::ServerProcess>();
    QVERIFY2(m_server->start(), qPrintable(m_server->errorString()));
    // Client paths live under the server's root, so client and server share one directory tree for
    // this run.
    m_paths = std::make_unique<client::ClientPaths>(m_server->root());
    client::setClientPaths(*m_paths);
    QDir().mkpath(m_paths->systemDir()); // not the first start
    QFile::remove(m_paths->demoFile());
    QFile config(m_paths->sysConfigFile());
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The configuration holds only the port, ending in CRLF, so start-up connects to this server
    // instance.
    config.write(QStringLiteral("port=%1\r\n").arg(m_server->port()).toLatin1());
}

void ShellRightsEndToEndTest::cleanupTestCase()
{
    m_startUp.reset();
    m_connection.reset();
    QVERIFY(m_server->stop());
}

std::unique_ptr<shell::TfrmMain> ShellRightsEndToEndTest::startUp(const std::function<void(QWidget *)> &login)
{
    // Steps run in order: the server-address and account-set dialogs are accepted with OK, then
    // the caller's login callback fills the login dialog.
    testing::ModalDriver driver(20000);
    const auto ok = [](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("btnOK"))->click(); };
    driver.next(QStringLiteral("FrmSeverAdress"), ok);
    driver.next(QStringLiteral("frmZTLogin"), ok);
    driver.next(QStringLiteral("frmLogin"), login);
    // The old StartUp goes first because it refers to the connection replaced on the next line.
    m_startUp.reset();
    m_connection = std::make_unique<client::ClientConnection>();
    m_startUp = std::make_unique<shell::StartUp>(*m_connection, *m_paths);
    m_startUp->setSplashDelay(0);
    std::unique_ptr<shell::TfrmMain> main = m_startUp->run();
    // Driver failures are only logged; callers check the returned window and report the recorded
    // message texts when it is null.
    if (!driver.failures().isEmpty())
        qWarning("%s", qPrintable(driver.failures().join(QLatin1Char('\n'))));
    return main;
}

void ShellRightsEndToEndTest::quit(std::unique_ptr<shell::TfrmMain> main)
{
    // Yes is queued before close() so the exit question is accepted and close() returns true.
    m_messages.answer(MessageButton::Yes);
    QVERIFY(main->close());
    // Exactly one message, the exit question, must have been shown during the session.
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("确实要退出系统吗？")});
    m_messages.clear();
    // Tears down in dependency order: the window, then StartUp, then the connection it uses.
    main.reset();
    m_startUp.reset();
    m_connection.reset();
}

// Reads the stored number of audit levels straight through the client's data service, independent
// of any window.
int ShellRightsEndToEndTest::auditLevels(client::TData &data)
{
    remote::FetchRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = QStringLiteral("select fAuditNum from CompanyInfo");
    return remote::fetchAll(data.service(), request).rows.value(0).value(0).toInt();
}

void ShellRightsEndToEndTest::administratorSetsUpACashierWhoStartsWork()
{
    // SYS, with the empty password of a new account set.
    std::unique_ptr<shell::TfrmMain> main = startUp([](QWidget *login) {
        login->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    // On failure the recorded message texts explain why start-up did not reach the main window.
    QVERIFY2(main, qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(client::appContext().UserCode, QStringLiteral("SYS"));

    // 权限设置: the group 出纳 in department 总部, granted the finance branch.
    main->command(QStringLiteral("mnuPopedom"))->trigger();
    auto *rights = childWindow<client::TfrmPopedom>(main->mdiArea(), "frmPopedom");
    QVERIFY(rights);
    testing::ModalDriver driver(20000);
    driver.next<client::TfrmUserGroupEdit>(QStringLiteral("frmUserGroupEdit"), [](client::TfrmUserGroupEdit *edit) {
        typeInto(edit->RzDBEdit_ID, QStringLiteral("出纳"));
        choose(edit->findChild<widgets::DbLookupCombo *>(QStringLiteral("cbDepartment")), QStringLiteral("总部"));
        edit->btnOk_New->click();
    });
    // aAdd opens the group editor modally; the driver step above fills it with the name and
    // department and confirms.
    rights->aAdd->trigger();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
    // Node "03" is the finance branch; checking it must also check its children, as shown for
    // "0307".
    QTreeWidgetItem *finance = rights->functionNode(QStringLiteral("03"));
    QCOMPARE(finance->checkState(0), Qt::Unchecked);
    finance->setCheckState(0, Qt::Checked);
    QCOMPARE(rights->functionNode(QStringLiteral("0307"))->checkState(0), Qt::Checked);
    rights->applyButton()->click();
    // Apply is disabled once the change is saved.
    QVERIFY(!rights->applyButton()->isEnabled());

    // 用户管理: the cashier "cn" in 出纳, without a password.
    main->command(QStringLiteral("mnuUser"))->trigger();
    auto *users = childWindow<client::TfrmSysUser>(main->mdiArea(), "frmSysUser");
    QVERIFY(users);
    driver.next<client::TfrmSysUserEdit>(QStringLiteral("frmSysUserEdit"), [](client::TfrmSysUserEdit *edit) {
        typeInto(edit->RzDBEdit_ID, QStringLiteral("cn"));
        typeInto(edit->nameBox(), QStringLiteral("王出纳"));
        choose(edit->groupBox(), QStringLiteral("出纳"));
        edit->btnOk_New->click();
    });
    users->aNew->trigger();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));

    // 系统设置: two audit levels, then back to one.
    for (const QString &levels : {QStringLiteral("2"), QStringLiteral("1")}) {
        driver.next(QStringLiteral("SystemSetFrm"), [&](QWidget *window) {
            choose(window->findChild<widgets::DbComboBox *>(QStringLiteral("cbAuditNum")), levels);
            window->findChild<QPushButton *>(QStringLiteral("btnOk_New"))->click();
        });
        main->command(QStringLiteral("mnuSystemSet"))->trigger();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        QCOMPARE(auditLevels(client::Data()), levels.toInt());
    }
    QCOMPARE(m_messages.texts(), (QStringList{QStringLiteral("修改系统设置后，请关闭软件重新登录！"),
                                              QStringLiteral("修改系统设置后，请关闭软件重新登录！")}));
    m_messages.clear();
    // Function windows are closed before quit so only the exit question is shown.
    main->mdiArea()->closeAllSubWindows();
    quit(std::move(main));

    // The cashier's first start: the empty password, then a password of their own.
    const auto logInAs = [](const QString &password) {
        return [password](QWidget *login) {
            login->findChild<QComboBox *>(QStringLiteral("cmbUserCode"))->setEditText(QStringLiteral("cn"));
            typeInto(login->findChild<QLineEdit *>(QStringLiteral("edtPassword")), password);
            login->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        };
    };
    main = startUp(logInAs(QString()));
    QVERIFY2(main, qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(client::appContext().GroupName, QStringLiteral("出纳"));
    driver.next<client::TfrmSysPassword>(QStringLiteral("frmSysPassword"), [](client::TfrmSysPassword *dialog) {
        typeInto(dialog->newBox(), QStringLiteral("cash1"));
        typeInto(dialog->confirmBox(), QStringLiteral("cash1"));
        dialog->okButton()->click();
    });
    main->command(QStringLiteral("Password_mnu"))->trigger();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("口令已成功修改，请紧记！")});
    m_messages.clear();
    quit(std::move(main));

    // Next start: a wrong password is refused, the new one lets the cashier in.
    main = startUp([&](QWidget *login) {
        logInAs(QStringLiteral("cash0"))(login);
        logInAs(QStringLiteral("cash1"))(login);
    });
    QVERIFY2(main, qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("无效的密码, 请重新输入!")});

    // Only the cash commands are enabled, in the menus and in the navigation panel.
    int governed = 0;
    // Every mnu-named action must be enabled exactly when it is a cash command.
    for (QAction *action : main->findChildren<QAction *>()) {
        if (!action->objectName().startsWith(QLatin1String("mnu")))
            continue;
        ++governed;
        QVERIFY2(action->isEnabled() == kCashCommands.contains(action->objectName()), qPrintable(action->objectName()));
    }
    // More governed actions than cash commands proves that some non-cash actions were checked and
    // found disabled.
    QVERIFY(governed > int(kCashCommands.size()));
    QSet<QString> enabledItems;
    // Navigation items are recognised by their "navigationItem" property, not by their names.
    for (QWidget *item : main->navigationPanel()->findChildren<QWidget *>()) {
        if (item->property("navigationItem").toBool() && item->isEnabled())
            enabledItems.insert(item->objectName());
    }
    QVERIFY2(enabledItems.contains(QStringLiteral("mnuFykz")), qPrintable(QStringList(enabledItems.values()).join(',')));
    // subtract() removes the cash commands in place; anything left is an enabled item outside the
    // finance branch.
    QVERIFY2(enabledItems.subtract(kCashCommands).isEmpty(), qPrintable(QStringList(enabledItems.values()).join(',')));
    QVERIFY(!main->command(QStringLiteral("mnuSystemSet"))->isEnabled());
    m_messages.clear();
    quit(std::move(main));

    // The server's log shows the logins and the refusal (its output follows within a moment).
    QTRY_VERIFY(m_server->output().contains(QStringLiteral("登录失败：帐套 001，用户 cn，密码错误")));
    QTRY_COMPARE(m_server->output().count(QStringLiteral("登录：帐套 001，用户 cn，")), 2);
    QTRY_COMPARE(m_server->output().count(QStringLiteral("登录：帐套 001，用户 SYS，")), 1);
}

QTEST_MAIN(ShellRightsEndToEndTest)
#include "tst_shell_rights_e2e.moc"
