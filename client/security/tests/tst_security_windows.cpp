#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/data/TData.h"
#include "client/security/GroupAssignment.h"
#include "client/security/SecurityWindows.h"
#include "client/security/TfrmLog.h"
#include "client/security/TfrmSysPassword.h"
#include "client/security/TfrmSysUser.h"
#include "client/security/TfrmUserGroupEdit.h"
#include "client/shell/TfrmMain.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/PasswordEdit.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

using namespace lm;
using namespace lm::client;
using widgets::MessageButton;
using widgets::MessageIcon;

namespace {

void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    // Chinese text arrives as the input method delivers it: key events carrying the text.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// Chooses an entry as the user does, which writes it into the field.
void choose(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

QStringList columnTitles(const widgets::DbGrid *grid)
{
    QStringList titles;
    const QAbstractItemModel *model = grid->dataSetModel();
    for (int i = 0; i < model->columnCount(); ++i)
        titles.append(model->headerData(i, Qt::Horizontal).toString());
    return titles;
}

} // namespace

class SecurityWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { m_fixture->messages.clear(); }

    void menuOpensTheWindows();
    void newUserThenEdit();
    void duplicateCodeRefused();
    void administratorIsKept_data();
    void administratorIsKept();
    void groupsOffered_data();
    void groupsOffered();
    void groupEdit();
    void logListsAndPurges();
    void passwordRefusals_data();
    void passwordRefusals();
    void passwordChangeThenLogin();

private:
    QStringList texts() const { return m_fixture->messages.texts(); }
    // A login of its own over the server, as the login dialog makes it.
    remote::LoginResult::Outcome loginOutcome(const QString &code, const QString &password);
    TfrmSysUser *openUsers();

    std::unique_ptr<ShellFixture> m_fixture;
};

void SecurityWindowsTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    registerSecurityWindows(widgets::WindowRegistry::instance());
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('出纳', '', 1)"));
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('Sales''1', '', 1)"));
}

void SecurityWindowsTest::cleanupTestCase()
{
    m_fixture.reset();
}

remote::LoginResult::Outcome SecurityWindowsTest::loginOutcome(const QString &code, const QString &password)
{
    const std::unique_ptr<server::ClientSession> session = m_fixture->server().newSession();
    session->data().call(remote::Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    return session->data().login(code, password).outcome;
}

TfrmSysUser *SecurityWindowsTest::openUsers()
{
    auto *window = new TfrmSysUser;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void SecurityWindowsTest::menuOpensTheWindows()
{
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    main.command(QStringLiteral("mnuUser"))->trigger();
    main.command(QStringLiteral("mnuLog"))->trigger();
    const QList<QMdiSubWindow *> windows = main.mdiArea()->subWindowList();
    QCOMPARE(windows.size(), 2);
    auto *users = qobject_cast<TfrmSysUser *>(windows.at(0)->widget());
    QVERIFY(users);
    QCOMPARE(users->windowTitle(), QStringLiteral("用户管理"));
    QCOMPARE(columnTitles(users->grid()), (QStringList{"用户代码", "用户名称", "组别"}));
    QVERIFY(!users->statusTabs()->isVisible());
    QVERIFY(!users->banner()->isVisible());
    QVERIFY(users->aDel->isVisible());
    QVERIFY(users->aExportSql->isVisible());
    auto *log = qobject_cast<TfrmLog *>(windows.at(1)->widget());
    QVERIFY(log);
    QCOMPARE(columnTitles(log->grid()), (QStringList{"用户名称", "工作站名称", "操作", "日期", "时间"}));

    testing::ModalDriver driver;
    driver.next<TfrmSysPassword>(QStringLiteral("frmSysPassword"), [](TfrmSysPassword *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("更改密码"));
        QCOMPARE(dialog->oldBox()->echoMode(), QLineEdit::Password);
        dialog->cancelButton()->click();
    });
    main.command(QStringLiteral("Password_mnu"))->trigger();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    main.mdiArea()->closeAllSubWindows();
}

void SecurityWindowsTest::newUserThenEdit()
{
    const int nextId = m_fixture->scalar(QStringLiteral("select max(ID) from AppUser")).toInt() + 1;
    TfrmSysUser *window = openUsers();
    testing::ModalDriver driver;
    driver.next<TfrmSysUserEdit>(QStringLiteral("frmSysUserEdit"), [](TfrmSysUserEdit *edit) {
        QCOMPARE(edit->windowTitle(), QStringLiteral("用户基础资料增加"));
        // SYS is offered every group, in the table's order; the first one is the default.
        QCOMPARE(comboTexts(edit->groupBox()), (QStringList{"Sales'1", "出纳", "系统管理员"}));
        QCOMPARE(edit->groupBox()->currentText(), QStringLiteral("Sales'1"));
        typeInto(edit->RzDBEdit_ID, QStringLiteral("cn"));
        typeInto(edit->nameBox(), QStringLiteral("王出纳"));
        choose(edit->groupBox(), QStringLiteral("出纳"));
        edit->btnOk_New->click();
    });
    window->aNew->trigger();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ID from AppUser where uCode = 'cn'")).toInt(), nextId);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select gName from AppUser where uCode = 'cn'")).toString(), QStringLiteral("出纳"));
    // No password yet: the new user logs in with an empty one.
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::LoggedIn);

    // Edit: name and group change; the password stays as it was.
    QVERIFY(window->ListDataSet->locate(QStringLiteral("uCode"), QStringLiteral("cn")));
    driver.next<TfrmSysUserEdit>(QStringLiteral("frmSysUserEdit"), [](TfrmSysUserEdit *edit) {
        QCOMPARE(edit->windowTitle(), QStringLiteral("用户基础资料修改"));
        QCOMPARE(edit->groupBox()->currentText(), QStringLiteral("出纳"));
        QVERIFY(edit->groupBox()->isEnabled());
        typeInto(edit->nameBox(), QStringLiteral("李出纳"));
        choose(edit->groupBox(), QStringLiteral("Sales'1"));
        edit->btnOk_New->click();
    });
    window->aModify->trigger();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select uName from AppUser where uCode = 'cn'")).toString(), QStringLiteral("李出纳"));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select gName from AppUser where uCode = 'cn'")).toString(), QStringLiteral("Sales'1"));
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::LoggedIn);
    window->close();
}

void SecurityWindowsTest::duplicateCodeRefused()
{
    const int before = m_fixture->scalar(QStringLiteral("select count(*) from AppUser")).toInt();
    TfrmSysUser *window = openUsers();
    testing::ModalDriver driver;
    driver.next<TfrmSysUserEdit>(QStringLiteral("frmSysUserEdit"), [this](TfrmSysUserEdit *edit) {
        typeInto(edit->RzDBEdit_ID, QStringLiteral("SYS"));
        typeInto(edit->nameBox(), QStringLiteral("第二个管理员"));
        edit->btnOk_New->click();
        QCOMPARE(texts(), QStringList{QStringLiteral("用户代码不能重复，请重新输入！")});
        QVERIFY(edit->isVisible());
        edit->btnCancel_New->click();
    });
    window->aNew->trigger();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUser")).toInt(), before);
    window->close();
}

void SecurityWindowsTest::administratorIsKept_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("message");
    QTest::newRow("modify") << false << "不能修改 'SYS - 管理员' 的资料!";
    QTest::newRow("delete") << true << "不能删除 'SYS - 管理员' 的资料!";
}

void SecurityWindowsTest::administratorIsKept()
{
    QFETCH(bool, remove);
    QFETCH(QString, message);
    TfrmSysUser *window = openUsers();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("uCode"), QStringLiteral("SYS")));
    (remove ? window->aDel : window->aModify)->trigger();
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_fixture->messages.last().title, QStringLiteral("用户管理"));
    QCOMPARE(m_fixture->messages.last().icon, MessageIcon::Warning);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUser where uCode = 'SYS'")).toInt(), 1);
    window->close();
}

// The rule tables, and the groups an operator of group 出纳 is offered.
void SecurityWindowsTest::groupsOffered_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("no rules") << QStringList{} << QStringList{"Sales'1", "出纳", "系统管理员"};
    QTest::newRow("menus and actions")
        << QStringList{"insert into AppGroupMenu values ('出纳', 'mnuZh')",
                       "insert into AppGroupMenu values ('系统管理员', 'mnuZh')",
                       "insert into AppGroupMenu values ('系统管理员', 'mnuBm')",
                       "insert into AppGroupMenu values ('Sales''1', 'mnuZh')",
                       "insert into AppAction values ('mnuZh', 'Insert')",
                       "insert into AppGroupAction values ('出纳', 'mnuZh', 'Insert')"}
        << QStringList{"出纳"};
    QTest::newRow("action withdrawn from both")
        << QStringList{"insert into AppGroupMenu values ('出纳', 'mnuZh')",
                       "insert into AppGroupMenu values ('Sales''1', 'mnuZh')",
                       "insert into AppAction values ('mnuZh', 'Insert')",
                       "insert into AppGroupAction values ('出纳', 'mnuZh', 'Insert')",
                       "insert into AppGroupAction values ('Sales''1', 'mnuZh', 'Insert')"}
        << QStringList{"Sales'1", "出纳", "系统管理员"};
}

void SecurityWindowsTest::groupsOffered()
{
    QFETCH(QStringList, rules);
    QFETCH(QStringList, offered);
    for (const QString &rule : rules)
        m_fixture->exec(rule);
    m_fixture->exec(QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (90, 'op', '操作员', '出纳')"));
    AppContext &context = appContext();
    const AppContext saved = context;
    context.UserCode = QStringLiteral("op");
    context.UserId = 90;

    TfrmSysUserEdit edit;
    edit.EditMode = QStringLiteral("A");
    edit.show();
    QCOMPARE(comboTexts(edit.groupBox()), offered);
    edit.btnCancel_New->click();
    for (const QString &group : {QStringLiteral("系统管理员"), QStringLiteral("出纳"), QStringLiteral("Sales'1")})
        QCOMPARE(mayAssignGroup(m_fixture->data, group), offered.contains(group));

    context = saved;
    Data().dataSet(QStringLiteral("AppUser")).close();
    for (const char *table : {"AppGroupMenu", "AppAction", "AppGroupAction"})
        m_fixture->exec(QStringLiteral("delete from ") + QLatin1String(table));
    m_fixture->exec(QStringLiteral("delete from AppUser where ID = 90"));
    QCOMPARE(texts(), QStringList());
}

void SecurityWindowsTest::groupEdit()
{
    ClientDataSet &groups = Data().dataSet(QStringLiteral("AppUserGroup"));
    groups.open();
    {
        TfrmUserGroupEdit edit;
        edit.EditMode = QStringLiteral("A");
        edit.show();
        QCOMPARE(edit.windowTitle(), QStringLiteral("用户组别基础资料增加"));
        // Both fields are required.
        typeInto(edit.RzDBEdit_ID, QStringLiteral("会计"));
        edit.btnOk_New->click();
        QCOMPARE(texts(), QStringList{QStringLiteral("'所属部门'未录入, 请继续录入!")});
        QVERIFY(edit.isVisible());
        edit.EditDataSet->fieldByName(QStringLiteral("bmid"))->setAsInteger(1);
        edit.btnOk_New->click();
        QVERIFY(!edit.isVisible());
    }
    QCOMPARE(m_fixture->scalar(QStringLiteral("select bmid from AppUserGroup where gName = '会计'")).toInt(), 1);
    // Fetched again: the joined department name is there.
    QVERIFY(groups.locate(QStringLiteral("gName"), QStringLiteral("会计")));
    QCOMPARE(groups.fieldByName(QStringLiteral("mc"))->asString(),
             m_fixture->scalar(QStringLiteral("select MC from BM where ID = 1")).toString());

    // Modify: a name with a quote.
    m_fixture->messages.clear();
    {
        TfrmUserGroupEdit edit;
        edit.EditMode = QStringLiteral("M");
        edit.show();
        QCOMPARE(edit.windowTitle(), QStringLiteral("用户组别基础资料修改"));
        typeInto(edit.RzDBEdit_ID, QStringLiteral("会计'2"));
        edit.btnOk_New->click();
        QVERIFY(!edit.isVisible());
    }
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUserGroup where gName = '会计''2'")).toInt(), 1);
    groups.close();
    m_fixture->exec(QStringLiteral("delete from AppUserGroup where gName = '会计''2'"));
}

void SecurityWindowsTest::logListsAndPurges()
{
    const QDate today = Clock::today();
    const auto day = [&](int back) { return today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")); };
    m_fixture->exec(QStringLiteral("delete from AppLog"));
    for (int back : {0, 1, 5})
        m_fixture->exec(QStringLiteral("insert into AppLog (uName, cName, CZ, RQ, SJ) values ('甲', 'PC1', '登录', '%1', '10:00')").arg(day(back)));
    auto *window = new TfrmLog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QCOMPARE(window->ListDataSet->recordCount(), 3);
    QCOMPARE(window->purgeDate()->date(), today);
    QVERIFY(!window->purgePanel()->isVisible());

    // "否(&N)" only hides the panel.
    window->aDel->trigger();
    QVERIFY(window->purgePanel()->isVisible());
    window->noButton()->click();
    QVERIFY(!window->purgePanel()->isVisible());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppLog")).toInt(), 3);

    // The chosen day and every day before it go.
    window->aDel->trigger();
    window->purgeDate()->setDate(today.addDays(-1));
    window->yesButton()->click();
    const QString message = QStringLiteral("已删除 ") + day(1) + QStringLiteral(" 及之前的日志资料!");
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(m_fixture->messages.last().title, QStringLiteral("资料删除"));
    QCOMPARE(window->ListDataSet->recordCount(), 1);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select RQ from AppLog")).toString(), day(0));
    QVERIFY(!window->purgePanel()->isVisible());

    // Nothing left to delete: told all the same.
    m_fixture->messages.clear();
    window->aDel->trigger();
    window->purgeDate()->setDate(today.addDays(-3));
    window->yesButton()->click();
    QCOMPARE(texts(), QStringList{QStringLiteral("已删除 ") + day(3) + QStringLiteral(" 及之前的日志资料!")});
    QCOMPARE(window->ListDataSet->recordCount(), 1);
    window->close();
}

// What is typed into the change-password dialog, and how it is refused (nothing changes).
void SecurityWindowsTest::passwordRefusals_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong old password") << "x" << "neu" << "neu" << "原口令输入错误，不能成功修改！";
    QTest::newRow("confirmation differs") << "" << "neu" << "new" << "口令核对错误，不能成功修改！";
    QTest::newRow("longer than the column") << "" << "123456789" << "123456789" << "";
}

void SecurityWindowsTest::passwordRefusals()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    m_fixture->logIn(QStringLiteral("cn"));
    TfrmSysPassword dialog;
    dialog.show();
    typeInto(dialog.oldBox(), oldPassword);
    typeInto(dialog.newBox(), newPassword);
    typeInto(dialog.confirmBox(), confirmation);
    dialog.okButton()->click();
    QCOMPARE(texts().size(), 1);
    if (message.isEmpty()) // the database's own text
        QVERIFY2(texts().first().contains(QStringLiteral("uPassword 超长")), qPrintable(texts().first()));
    else
        QCOMPARE(texts().first(), message);
    QCOMPARE(m_fixture->messages.last().title, QStringLiteral("更改密码"));
    QCOMPARE(m_fixture->messages.last().icon, MessageIcon::Warning);
    QVERIFY(dialog.isVisible());
    QCOMPARE(appContext().UserPassword, QString());
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::LoggedIn);
    QCOMPARE(loginOutcome(QStringLiteral("cn"), newPassword), remote::LoginResult::WrongPassword);
    dialog.cancelButton()->click();
    m_fixture->logIn();
}

void SecurityWindowsTest::passwordChangeThenLogin()
{
    m_fixture->logIn(QStringLiteral("cn"));
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    testing::ModalDriver driver;
    driver.next<TfrmSysPassword>(QStringLiteral("frmSysPassword"), [](TfrmSysPassword *dialog) {
        typeInto(dialog->newBox(), QStringLiteral("a'b"));
        typeInto(dialog->confirmBox(), QStringLiteral("a'b"));
        dialog->okButton()->click();
    });
    main.command(QStringLiteral("Password_mnu"))->trigger();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList{QStringLiteral("口令已成功修改，请紧记！")});
    QCOMPARE(m_fixture->messages.last().icon, MessageIcon::Information);
    QCOMPARE(appContext().UserPassword, QStringLiteral("a'b"));
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QStringLiteral("a'b")), remote::LoginResult::LoggedIn);
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::WrongPassword);
    // No other row changed.
    QCOMPARE(loginOutcome(QStringLiteral("SYS"), QString()), remote::LoginResult::LoggedIn);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select gName from AppUser where uCode = 'cn'")).toString(), QStringLiteral("Sales'1"));
    m_fixture->logIn();
}

QTEST_MAIN(SecurityWindowsTest)
#include "tst_security_windows.moc"
