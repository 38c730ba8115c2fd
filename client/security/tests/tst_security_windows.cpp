/*
 * Drives the security windows end to end against one ShellFixture that lives for the whole run:
 * the users list and user dialog, the group dialog, the rights window, the log window and the
 * password dialog, each checked through the database and the recorded messages. initTestCase logs
 * in, registers the windows for the main menu and seeds the groups 出纳 and Sales'1. QtTest runs the
 * slots in declaration order, and later slots rely on earlier ones: newUserThenEdit creates user
 * cn and leaves it in Sales'1, which rightsGroupDelete and the password tests use, and
 * rightsItemChoices reads the 0301 grant applied in rightsCheckApplyReopen. Modal dialogs are
 * answered by handlers queued on a ModalDriver before the action that opens them, and message
 * boxes by answers queued on the fixture.
 */
#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/data/TData.h"
#include "client/security/GroupAssignment.h"
#include "client/security/SecurityWindows.h"
#include "client/security/TfrmLog.h"
#include "client/security/TfrmPopedom.h"
#include "client/security/TfrmSysPassword.h"
#include "client/security/TfrmSysUser.h"
#include "client/security/TfrmUserGroupEdit.h"
#include "client/shell/TfrmMain.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/PasswordEdit.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/testing/Typing.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace lm;
using namespace lm::client;
using widgets::MessageButton;
using widgets::MessageIcon;

namespace {

using lm::testing::columnTitles;
using lm::testing::typeInto;

// Returns the item texts in index order, so the whole offer list is compared in one QCOMPARE; an
// empty combo gives an empty list.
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
    // setCurrentIndex does not emit activated, so the signal is emitted by hand to stand in for
    // the user's pick; an unknown text gives index -1, which clears the selection.
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

} // namespace

class SecurityWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Messages are cleared before each slot, so texts() shows only what the current slot raised.
    void init() { m_fixture->messages.clear(); }

    void menuOpensTheWindows();
    void newUserThenEdit();
    void duplicateCodeRefused();
    void administratorIsKept_data();
    void administratorIsKept();
    void groupsOffered_data();
    void groupsOffered();
    void groupEdit();
    void rightsCheckApplyReopen();
    void leavingAGroupWithUnappliedChecks_data();
    void leavingAGroupWithUnappliedChecks();
    void rightsItemChoices();
    void rightsGroupDelete();
    void logListsAndPurges();
    void passwordRefusals_data();
    void passwordRefusals();
    void passwordChangeThenLogin();

private:
    // Texts of the recorded message boxes, in the order they were shown.
    QStringList texts() const { return m_fixture->messages.texts(); }
    // A login of its own over the server, as the login dialog makes it.
    remote::LoginResult::Outcome loginOutcome(const QString &code, const QString &password);
    // The window is deleted when it is closed, so tests end with close() and never delete it
    // themselves.
    TfrmSysUser *openUsers();
    // The rights window with the group selected.
    TfrmPopedom *openRights(const QString &group);
    // One row per grant of the group in Sys_GroupFuncRight, ordered by node number.
    QStringList grants(const QString &group);

    // Holds the server, the data module and the message log that every slot shares.
    std::unique_ptr<ShellFixture> m_fixture;
};

void SecurityWindowsTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // Needed before menuOpensTheWindows, whose menu commands open the windows through the
    // registry.
    registerSecurityWindows(widgets::WindowRegistry::instance());
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('出纳', '', 1)"));
    // The doubled quote stores the name Sales'1, which makes every later query that the windows
    // build from a group name cope with a quote.
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('Sales''1', '', 1)"));
}

void SecurityWindowsTest::cleanupTestCase()
{
    m_fixture.reset();
}

remote::LoginResult::Outcome SecurityWindowsTest::loginOutcome(const QString &code, const QString &password)
{
    // A fresh session for each call, so the fixture's own logged-in session and context are left
    // untouched.
    const std::unique_ptr<server::ClientSession> session = m_fixture->server().newSession();
    // The session first connects to account set 001; the login is made only after that.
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
    // Lives on the stack; its sub-windows are closed at the end of the slot so none outlive it.
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    main.command(QStringLiteral("mnuUser"))->trigger();
    main.command(QStringLiteral("mnuLog"))->trigger();
    main.command(QStringLiteral("mnuPopedom"))->trigger();
    const QList<QMdiSubWindow *> windows = main.mdiArea()->subWindowList();
    // The three menu commands each open one sub-window, listed in the order they were triggered.
    QCOMPARE(windows.size(), 3);
    auto *users = qobject_cast<TfrmSysUser *>(windows.at(0)->widget());
    QVERIFY(users);
    QCOMPARE(users->windowTitle(), QStringLiteral("用户管理"));
    QCOMPARE(columnTitles(users->grid()), (QStringList{"用户代码", "用户名称", "组别"}));
    // The users window hides its status tabs and banner but shows the delete and export-SQL
    // commands.
    QVERIFY(!users->statusTabs()->isVisible());
    QVERIFY(!users->banner()->isVisible());
    QVERIFY(users->aDel->isVisible());
    QVERIFY(users->aExportSql->isVisible());
    auto *log = qobject_cast<TfrmLog *>(windows.at(1)->widget());
    QVERIFY(log);
    QCOMPARE(columnTitles(log->grid()), (QStringList{"用户名称", "工作站名称", "操作", "日期", "时间"}));
    auto *rights = qobject_cast<TfrmPopedom *>(windows.at(2)->widget());
    QVERIFY(rights);
    QCOMPARE(columnTitles(rights->groupGrid()), (QStringList{"用户组", "所属部门"}));
    // 0103 is the function node that later slots check and grant.
    QVERIFY(rights->functionNode(QStringLiteral("0103")));

    // The handler is queued before the trigger because the trigger opens the dialog modally and
    // returns only once the handler closes it.
    testing::ModalDriver driver;
    driver.next<TfrmSysPassword>(QStringLiteral("frmSysPassword"), [](TfrmSysPassword *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("更改密码"));
        QCOMPARE(dialog->oldBox()->echoMode(), QLineEdit::Password);
        dialog->cancelButton()->click();
    });
    main.command(QStringLiteral("Password_mnu"))->trigger();
    // The driver's failure list is read only after the trigger returns.
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    main.mdiArea()->closeAllSubWindows();
}

void SecurityWindowsTest::newUserThenEdit()
{
    // The new user is expected to take the next ID after the current maximum; with IDs 1 and 2 in
    // the table, nextId is 3.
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
        // Saves the new row and closes the dialog, letting aNew's trigger return.
        edit->btnOk_New->click();
    });
    window->aNew->trigger();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    // Confirms both the ID and the group written by choose().
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ID from AppUser where uCode = 'cn'")).toInt(), nextId);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select gName from AppUser where uCode = 'cn'")).toString(), QStringLiteral("出纳"));
    // No password yet: the new user logs in with an empty one.
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::LoggedIn);

    // Edit: name and group change; the password stays as it was.
    QVERIFY(window->ListDataSet->locate(QStringLiteral("uCode"), QStringLiteral("cn")));
    driver.next<TfrmSysUserEdit>(QStringLiteral("frmSysUserEdit"), [](TfrmSysUserEdit *edit) {
        QCOMPARE(edit->windowTitle(), QStringLiteral("用户基础资料修改"));
        // The dialog opens on the stored group, and the group can still be changed when modifying.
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
    // Still logs in with an empty password, so editing left the password as it was.
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::LoggedIn);
    window->close();
}

void SecurityWindowsTest::duplicateCodeRefused()
{
    const int before = m_fixture->scalar(QStringLiteral("select count(*) from AppUser")).toInt();
    TfrmSysUser *window = openUsers();
    testing::ModalDriver driver;
    // this is captured so the message can be read while the dialog is still open; the refusal
    // keeps it open, so Cancel is needed to end the modal loop.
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
    // The refused code added no row.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUser")).toInt(), before);
    window->close();
}

void SecurityWindowsTest::administratorIsKept_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("message");
    // Both rows locate SYS; only the command differs, and so the refusal text.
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
    // SYS is still there exactly once after either refusal.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUser where uCode = 'SYS'")).toInt(), 1);
    window->close();
}

// The rule tables, and the groups an operator of group 出纳 is offered.
void SecurityWindowsTest::groupsOffered_data()
{
    QTest::addColumn<QStringList>("rules");
    QTest::addColumn<QStringList>("offered");
    // Judging by the rows, a listed AppGroupAction entry withdraws an action. In the second row
    // Sales'1 keeps Insert on mnuZh that 出纳 has withdrawn and 系统管理员 has mnuBm beyond 出纳's menus,
    // so only 出纳 is offered; in the third both withdraw Insert and 系统管理员 has no menus, so all
    // three are offered again.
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
    // The rules go straight into the live tables and are deleted at the end of the row, so the
    // next row starts from empty tables.
    for (const QString &rule : rules)
        m_fixture->exec(rule);
    // Operator op, ID 90, belongs to 出纳; its group is the one the rules are measured against.
    m_fixture->exec(QStringLiteral("insert into AppUser (ID, uCode, uName, gName) values (90, 'op', '操作员', '出纳')"));
    AppContext &context = appContext();
    // A copy of the context, written back at the end so later slots run as the fixture's own user
    // again.
    const AppContext saved = context;
    // Only the context is switched to op; no login is made.
    context.UserCode = QStringLiteral("op");
    context.UserId = 90;

    TfrmSysUserEdit edit;
    // The same mode that aNew produces in the users window.
    edit.EditMode = QStringLiteral("A");
    edit.show();
    QCOMPARE(comboTexts(edit.groupBox()), offered);
    edit.btnCancel_New->click();
    // mayAssignGroup must agree with the combo for every group: true exactly when the row lists
    // the group as offered.
    for (const QString &group : {QStringLiteral("系统管理员"), QStringLiteral("出纳"), QStringLiteral("Sales'1")})
        QCOMPARE(mayAssignGroup(m_fixture->data, group), offered.contains(group));

    context = saved;
    // The AppUser dataset was opened by the dialog while op existed; it is closed before op's row
    // is deleted.
    Data().dataSet(QStringLiteral("AppUser")).close();
    for (const char *table : {"AppGroupMenu", "AppAction", "AppGroupAction"})
        m_fixture->exec(QStringLiteral("delete from ") + QLatin1String(table));
    m_fixture->exec(QStringLiteral("delete from AppUser where ID = 90"));
    QCOMPARE(texts(), QStringList());
}

void SecurityWindowsTest::groupEdit()
{
    ClientDataSet &groups = Data().dataSet(QStringLiteral("AppUserGroup"));
    // The group dialogs edit this dataset's current record, so it must be open and, for the modify
    // step, positioned.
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
        // The department is set on the edit dataset directly, after which the save goes through
        // and hides the dialog.
        edit.EditDataSet->fieldByName(QStringLiteral("bmid"))->setAsInteger(1);
        edit.btnOk_New->click();
        QVERIFY(!edit.isVisible());
    }
    QCOMPARE(m_fixture->scalar(QStringLiteral("select bmid from AppUserGroup where gName = '会计'")).toInt(), 1);
    // Fetched again: the joined department name is there.
    QVERIFY(groups.locate(QStringLiteral("gName"), QStringLiteral("会计")));
    // mc is the department name joined from BM; comparing it with BM's MC for ID 1 shows the
    // dataset was fetched again after the save.
    QCOMPARE(groups.fieldByName(QStringLiteral("mc"))->asString(),
             m_fixture->scalar(QStringLiteral("select MC from BM where ID = 1")).toString());

    // Modify: a name with a quote.
    m_fixture->messages.clear();
    {
        TfrmUserGroupEdit edit;
        // Modify acts on the record located above, 会计.
        edit.EditMode = QStringLiteral("M");
        edit.show();
        QCOMPARE(edit.windowTitle(), QStringLiteral("用户组别基础资料修改"));
        // The result shows the typed text replaces the field: 会计'2, not 会计会计'2.
        typeInto(edit.RzDBEdit_ID, QStringLiteral("会计'2"));
        edit.btnOk_New->click();
        QVERIFY(!edit.isVisible());
    }
    QCOMPARE(texts(), QStringList());
    // The quote is doubled in the SQL, so the stored name is 会计'2.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUserGroup where gName = '会计''2'")).toInt(), 1);
    groups.close();
    // Removes the group so it does not appear in the rights grid of later slots.
    m_fixture->exec(QStringLiteral("delete from AppUserGroup where gName = '会计''2'"));
}

TfrmPopedom *SecurityWindowsTest::openRights(const QString &group)
{
    auto *window = new TfrmPopedom;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The window follows the current row of the AppUserGroup dataset, so selecting the group is
    // done by locating it after show; a missing group ends the whole run, since every later check
    // would read the wrong tree.
    if (!Data().dataSet(QStringLiteral("AppUserGroup")).locate(QStringLiteral("gName"), group))
        qFatal("no such group");
    return window;
}

// The group's grants as "FuncNodeNo ObjectName FuncItems", by node.
QStringList SecurityWindowsTest::grants(const QString &group)
{
    QStringList rows;
    // coalesce turns a null FuncItems into an empty string, so a grant without items reads like
    // "0103 mnuUser " with a trailing space; the group name has its quotes doubled, Sales'1
    // becoming 'Sales''1' in the SQL.
    const RowSet set = remote::fetchAll(m_fixture->admin(), {remote::Module::Datas, QStringLiteral("pTmp"),
        QStringLiteral("select FuncNodeNo || ' ' || ObjectName || ' ' || coalesce(FuncItems, '') from Sys_GroupFuncRight "
                       "where CompanyCode = 'LM' and UserGroupNo = '") + QString(group).replace(QLatin1Char('\''), QStringLiteral("''"))
            + QStringLiteral("' order by FuncNodeNo")});
    for (const auto &row : set.rows)
        rows.append(row.value(0).toString());
    return rows;
}

void SecurityWindowsTest::rightsCheckApplyReopen()
{
    const QString group = QStringLiteral("Sales'1");
    TfrmPopedom *window = openRights(group);
    QTreeWidgetItem *users = window->functionNode(QStringLiteral("0103"));
    QVERIFY(users);
    // 0103 sits under the grouping node 01, which the ancestor checks below rely on.
    QCOMPARE(users->parent(), window->functionNode(QStringLiteral("01")));
    // Apply is disabled until a check changes.
    QVERIFY(!window->applyButton()->isEnabled());

    // Checking a leaf checks its ancestors; unchecking the last checked child unchecks them.
    users->setCheckState(0, Qt::Checked);
    QCOMPARE(users->parent()->checkState(0), Qt::Checked);
    users->setCheckState(0, Qt::Unchecked);
    QCOMPARE(users->parent()->checkState(0), Qt::Unchecked);
    // Checked again so that the grant exists for the apply below.
    users->setCheckState(0, Qt::Checked);
    // A document gets all its items.
    QTreeWidgetItem *expense = window->functionNode(QStringLiteral("0301"));
    expense->setCheckState(0, Qt::Checked);
    // Checking the document node 0301 grants all five of its items at once.
    QCOMPARE(TfrmPopedom::nodeItems(expense), QStringLiteral("Insert,Delete,Auditing1,UnAudit,Print"));
    QVERIFY(window->applyButton()->isEnabled());
    window->applyButton()->click();
    // Apply disables itself again once the checks are saved.
    QVERIFY(!window->applyButton()->isEnabled());
    // Two rows only: 0103 without items and 0301 with its five; the grouping node 01 has none.
    QCOMPARE(grants(group), (QStringList{"0103 mnuUser ", "0301 mnuFykz Insert,Delete,Auditing1,UnAudit,Print"}));
    window->close();

    // Opened again the grants are there (a grouping node guards nothing and has no grant).
    window = openRights(group);
    users = window->functionNode(QStringLiteral("0103"));
    QCOMPARE(users->checkState(0), Qt::Checked);
    // 01 was checked when applied but reads back unchecked, since it has no grant of its own.
    QCOMPARE(window->functionNode(QStringLiteral("01"))->checkState(0), Qt::Unchecked);
    // Another group: its own tree.
    QVERIFY(Data().dataSet(QStringLiteral("AppUserGroup")).locate(QStringLiteral("gName"), QStringLiteral("出纳")));
    QCOMPARE(window->functionNode(QStringLiteral("0301"))->checkState(0), Qt::Unchecked);
    QVERIFY(Data().dataSet(QStringLiteral("AppUserGroup")).locate(QStringLiteral("gName"), group));
    QCOMPARE(window->functionNode(QStringLiteral("0103"))->checkState(0), Qt::Checked);
    window->close();
    // None of the tree changes raised a question, as each was applied or unchanged before the
    // group switched.
    QCOMPARE(texts(), QStringList());
}

// Choosing another group or closing the window (返回, Esc, the close button) while checks are
// not applied asks first: Yes saves them, No drops them, Cancel stays on the group in the open
// window with the checks as they are.
void SecurityWindowsTest::leavingAGroupWithUnappliedChecks_data()
{
    QTest::addColumn<bool>("closing");
    QTest::addColumn<int>("answerValue"); // a MessageButton
    QTest::addColumn<QString>("groupAfter");
    QTest::addColumn<QStringList>("grantsAfter");
    // Six rows: for each way of leaving, Yes saves the unchecked 0103 (no grants left), No keeps
    // the stored grant and moves on, and Cancel stays on 复核组 with the grant still stored.
    for (const bool closing : {false, true}) {
        const QString otherGroup = closing ? QStringLiteral("复核组") : QStringLiteral("出纳");
        const char *how = closing ? "close" : "other group";
        QTest::addRow("%s, save", how) << closing << int(MessageButton::Yes) << otherGroup << QStringList();
        QTest::addRow("%s, drop", how) << closing << int(MessageButton::No) << otherGroup << QStringList{"0103 mnuUser "};
        QTest::addRow("%s, stay", how) << closing << int(MessageButton::Cancel) << "复核组" << QStringList{"0103 mnuUser "};
    }
}

void SecurityWindowsTest::leavingAGroupWithUnappliedChecks()
{
    QFETCH(bool, closing);
    QFETCH(int, answerValue);
    // The answer travels through the table as an int and is turned back into a MessageButton here.
    const auto answer = MessageButton(answerValue);
    QFETCH(QString, groupAfter);
    QFETCH(QStringList, grantsAfter);
    const QString group = QStringLiteral("复核组");
    // A group of its own with one stored grant, 0103, removed again at the end of every row.
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('复核组', '', 1)"));
    m_fixture->exec(QStringLiteral("insert into Sys_GroupFuncRight values ('LM', '复核组', '0103', 'mnuUser', '', '2024-03-05')"));
    // QPointer because the window deletes itself on close; it becomes null once the deletion has
    // run.
    QPointer<TfrmPopedom> window = openRights(group);
    // Unchecking the stored grant is the unapplied change that makes leaving ask.
    window->functionNode(QStringLiteral("0103"))->setCheckState(0, Qt::Unchecked);

    // Queued before the action, since the question is asked while the action runs.
    m_fixture->messages.answer(answer);
    if (closing) {
        window->aExit->trigger();
    } else {
        // The user clicks the other group's row.
        const QAbstractItemModel *model = window->groupGrid()->model();
        // Stays -1 if 出纳 is missing, which would give an invalid index below.
        int other = -1;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == QStringLiteral("出纳"))
                other = row;
        // Setting the current index is the row change the window reacts to.
        window->groupGrid()->setCurrentIndex(model->index(other, 0));
    }

    QCOMPARE(texts(), QStringList{QStringLiteral("用户组“复核组”的权限已修改，是否保存？")});
    // The question offers exactly Yes, No and Cancel.
    QCOMPARE(m_fixture->messages.last().buttons, MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    QCOMPARE(grants(group), grantsAfter);
    const bool stayed = answer == MessageButton::Cancel;
    // The window survives unless it was being closed and the answer was not Cancel.
    QCOMPARE(window->isVisible(), !closing || stayed);
    if (window->isVisible()) {
        const ClientDataSet &groups = Data().dataSet(QStringLiteral("AppUserGroup"));
        QCOMPARE(groups.fieldByName(QStringLiteral("gName"))->asString(), groupAfter);
        // Apply stays enabled only after Cancel, because Yes saved the checks and No dropped them.
        QCOMPARE(window->applyButton()->isEnabled(), stayed);
        if (stayed)
            QCOMPARE(window->functionNode(QStringLiteral("0103"))->checkState(0), Qt::Unchecked);
        QCOMPARE(window->groupGrid()->currentIndex().data().toString(), groupAfter);
        // After Cancel the checks are still unapplied, so closing asks again; No lets the window
        // go without saving.
        m_fixture->messages.answer(MessageButton::No);
        window->close();
    }
    // Deletion on close is deferred to the event loop, so the check retries until the pointer is
    // null.
    QTRY_VERIFY(window.isNull());
    m_fixture->exec(QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = '复核组'"));
    m_fixture->exec(QStringLiteral("delete from AppUserGroup where gName = '复核组'"));
}

void SecurityWindowsTest::rightsItemChoices()
{
    const QString group = QStringLiteral("Sales'1");
    TfrmPopedom *window = openRights(group);
    QTreeWidgetItem *expense = window->functionNode(QStringLiteral("0301"));
    window->functionTree()->setCurrentItem(expense);
    // The item tree lists the items of the current function node, five for 0301.
    QCOMPARE(window->itemTree()->topLevelItemCount(), 5);
    QCOMPARE(window->itemTree()->topLevelItem(0)->text(0), QStringLiteral("新增: 新增单据"));
    // Print withdrawn, then another node of the branch chosen: the change is not kept.
    window->itemTree()->topLevelItem(4)->setCheckState(0, Qt::Unchecked);
    // 0302 lists no items, and switching to it throws away the unapplied Print change.
    window->functionTree()->setCurrentItem(window->functionNode(QStringLiteral("0302")));
    QCOMPARE(window->itemTree()->topLevelItemCount(), 0);
    window->functionTree()->setCurrentItem(expense);
    QCOMPARE(window->itemTree()->topLevelItem(4)->checkState(0), Qt::Checked);
    // Withdrawn again and applied: kept.
    window->itemTree()->topLevelItem(4)->setCheckState(0, Qt::Unchecked);
    window->applyButton()->click();
    // Print is gone from the 0301 grant, which exists only because rightsCheckApplyReopen applied
    // it.
    QCOMPARE(grants(group).last(), QStringLiteral("0301 mnuFykz Insert,Delete,Auditing1,UnAudit"));
    window->close();
    QCOMPARE(texts(), QStringList());
}

void SecurityWindowsTest::rightsGroupDelete()
{
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('临时组', '', 1)"));
    m_fixture->exec(QStringLiteral("insert into Sys_GroupFuncRight values ('LM', '临时组', '0103', 'mnuUser', '', '2024-03-05')"));
    // A group with users is kept.
    TfrmPopedom *window = openRights(QStringLiteral("Sales'1"));
    window->aDelete->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("用户组被【用户管理】引用,不能删除！")});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUserGroup where gName = 'Sales''1'")).toInt(), 1);

    // One without users goes, with its grants, after the question.
    m_fixture->messages.clear();
    QVERIFY(Data().dataSet(QStringLiteral("AppUserGroup")).locate(QStringLiteral("gName"), QStringLiteral("临时组")));
    // Answered before the trigger, which asks the question before deleting.
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDelete->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("确定要删除此用户组别吗?")});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppUserGroup where gName = '临时组'")).toInt(), 0);
    // The group's stored grant goes with it.
    QCOMPARE(grants(QStringLiteral("临时组")), QStringList());
    // The grid's dataset no longer holds the group.
    QVERIFY(!Data().dataSet(QStringLiteral("AppUserGroup")).locate(QStringLiteral("gName"), QStringLiteral("临时组")));
    window->close();
}

void SecurityWindowsTest::logListsAndPurges()
{
    const QDate today = Clock::today();
    // Date text n days back, in the same format RQ is stored in.
    const auto day = [&](int back) { return today.addDays(-back).toString(QStringLiteral("yyyy-MM-dd")); };
    m_fixture->exec(QStringLiteral("delete from AppLog"));
    for (int back : {0, 1, 5})
        m_fixture->exec(QStringLiteral("insert into AppLog (uName, cName, CZ, RQ, SJ) values ('甲', 'PC1', '登录', '%1', '10:00')").arg(day(back)));
    auto *window = new TfrmLog;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QCOMPARE(window->ListDataSet->recordCount(), 3);
    // The purge date starts at today, with the purge panel hidden.
    QCOMPARE(window->purgeDate()->date(), today);
    QVERIFY(!window->purgePanel()->isVisible());
    QVERIFY(!window->statusTabs()->isVisible());

    // "否(&N)" only hides the panel; the hidden delete command answers Ctrl+Del.
    window->activateWindow();
    // The Ctrl+Del shortcut reaches the command only while the window is active.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QVERIFY(!window->aDel->isVisible());
    // The hidden delete command still answers its shortcut and shows the panel.
    QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(window->purgePanel()->isVisible());
    window->noButton()->click();
    QVERIFY(!window->purgePanel()->isVisible());
    // The No button only hid the panel; all three rows remain.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from AppLog")).toInt(), 3);

    // The chosen day and every day before it go.
    window->aDel->trigger();
    window->purgeDate()->setDate(today.addDays(-1));
    // With today minus one day chosen, the rows one and five days back go and today's stays: 3
    // rows become 1.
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
    // With today minus three days nothing is that old any more, yet the same deleted message is
    // shown.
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
    // Nine characters exceed the column, so the refusal is the database's own error text, which
    // the empty message marks.
    QTest::newRow("longer than the column") << "" << "123456789" << "123456789" << "";
}

void SecurityWindowsTest::passwordRefusals()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, message);
    // cn, created with no password in newUserThenEdit, is the one who changes it.
    m_fixture->logIn(QStringLiteral("cn"));
    TfrmSysPassword dialog;
    dialog.show();
    typeInto(dialog.oldBox(), oldPassword);
    typeInto(dialog.newBox(), newPassword);
    typeInto(dialog.confirmBox(), confirmation);
    dialog.okButton()->click();
    // Exactly one message whichever way the change is refused.
    QCOMPARE(texts().size(), 1);
    if (message.isEmpty()) // the database's own text
        QVERIFY2(texts().first().contains(QStringLiteral("uPassword 超长")), qPrintable(texts().first()));
    else
        QCOMPARE(texts().first(), message);
    QCOMPARE(m_fixture->messages.last().title, QStringLiteral("更改密码"));
    QCOMPARE(m_fixture->messages.last().icon, MessageIcon::Warning);
    QVERIFY(dialog.isVisible());
    // A refused change leaves the context password empty.
    QCOMPARE(appContext().UserPassword, QString());
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::LoggedIn);
    // The new password does not log cn in, so nothing was written.
    QCOMPARE(loginOutcome(QStringLiteral("cn"), newPassword), remote::LoginResult::WrongPassword);
    dialog.cancelButton()->click();
    // Logs the default user back in for the slots after this one.
    m_fixture->logIn();
}

void SecurityWindowsTest::passwordChangeThenLogin()
{
    m_fixture->logIn(QStringLiteral("cn"));
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    testing::ModalDriver driver;
    driver.next<TfrmSysPassword>(QStringLiteral("frmSysPassword"), [](TfrmSysPassword *dialog) {
        // A quote in the new password, which has to survive the update unchanged.
        typeInto(dialog->newBox(), QStringLiteral("a'b"));
        typeInto(dialog->confirmBox(), QStringLiteral("a'b"));
        dialog->okButton()->click();
    });
    main.command(QStringLiteral("Password_mnu"))->trigger();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList{QStringLiteral("口令已成功修改，请紧记！")});
    QCOMPARE(m_fixture->messages.last().icon, MessageIcon::Information);
    // A successful change also updates the logged-in context.
    QCOMPARE(appContext().UserPassword, QStringLiteral("a'b"));
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QStringLiteral("a'b")), remote::LoginResult::LoggedIn);
    QCOMPARE(loginOutcome(QStringLiteral("cn"), QString()), remote::LoginResult::WrongPassword);
    // No other row changed.
    QCOMPARE(loginOutcome(QStringLiteral("SYS"), QString()), remote::LoginResult::LoggedIn);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select gName from AppUser where uCode = 'cn'")).toString(), QStringLiteral("Sales'1"));
    m_fixture->logIn();
}

// QTEST_MAIN supplies main(); the moc include is needed because the test class declares Q_OBJECT
// in this file.
QTEST_MAIN(SecurityWindowsTest)
#include "tst_security_windows.moc"
