/*
 * Tests for the account-set shell dialogs: selecting a set, creating, renaming and deleting sets
 * in the manager, and backing up and restoring a set. Each test builds a fresh ShellFixture and
 * drives the modal dialogs through a ModalDriver. Handlers queued with next() are matched to
 * dialogs by object name in the order the dialogs appear, so each handler must close its dialog or
 * the triggering call never returns. Outcomes are checked in three places: the dialog grid, the
 * server's account-set directory, and whether the server holds a database for the code. Messages
 * shown go to f.messages, and file-dialog requests go to f.dialogs.
 */
#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/shell/AccountSetBackup.h"
#include "client/shell/ShellStyle.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmZTLogin.h"
#include "client/shell/TfrmZTManager.h"
#include "platform/core/Clock.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/ChineseFonts.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace lm;
using namespace lm::shell;
using widgets::MessageButton;

namespace {

QPushButton *button(QWidget *w, const char *name)
{
    // Looks the button up by object name. A name the dialog lacks yields null, and the caller's
    // click would crash the test.
    return w->findChild<QPushButton *>(QString::fromLatin1(name));
}

void fill(QWidget *w, const char *field, const QString &text)
{
    w->findChild<QLineEdit *>(QString::fromLatin1(field))->setText(text);
}

QAction *command(QWidget *dialog, const char *name)
{
    return dialog->findChild<QAction *>(QString::fromLatin1(name));
}

QStringList listed(QWidget *dialog)
{
    // Rows come back as "code|name" strings, the same shape that directory() builds, so grid
    // contents and directory contents can be compared directly.
    return lm::testing::gridRows(dialog->findChild<QTableView *>(QStringLiteral("DBGrid1")));
}

// Reads the server-side directory, not the dialog. It shows what was really registered, whatever
// the grid displays.
QStringList directory(ShellFixture &f)
{
    QStringList rows;
    // Joins each code and name with '|'. For example, code 001 with name 演示帐套 gives "001|演示帐套".
    for (const remote::AccountSetInfo &set : f.directory().accountSets().listAccountSets())
        rows << set.code + QLatin1Char('|') + set.name;
    return rows;
}

// Compares file contents by their SHA-256 hash, so a test can show that a database file was left
// byte-for-byte untouched.
QByteArray digest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Runs `create` on the manager, answering the new-account-set dialog.
void createWith(ShellFixture &, TfrmZTManager &manager, const QString &code, const QString &name,
                const QString &company = {})
{
    // The handler must close NewZTFrm, because the modal loop started by actNew only returns once
    // the dialog is gone.
    testing::ModalDriver driver;
    driver.next(QStringLiteral("NewZTFrm"), [=](QWidget *w) {
        fill(w, "AccountNo", code);
        fill(w, "AccountName", name);
        fill(w, "CompanyName", company);
        button(w, "btnOK")->click();
        // A refused entry leaves the dialog open with its message shown. Cancel then ends the
        // modal loop, so refusal tests still return from trigger().
        if (w->isVisible())
            button(w, "btnCancel")->click();
    });
    command(&manager, "actNew")->trigger();
    // A failed check inside the handler lands in the driver's failures, not in this test, so it is
    // collected here.
    QVERIFY(driver.failures().isEmpty());
}

// Wraps a shown TfrmZTManager built on an opened fixture connection.
struct Manager
{
    explicit Manager(ShellFixture &f)
        : dialog((f.connection.open(), f.connection))
    {
        dialog.show();
    }
    TfrmZTManager dialog;
};

} // namespace

class ShellAccountSetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { widgets::installChineseFonts(); }

    void selectionDialogSetsTheContext()
    {
        ShellFixture f;
        TfrmZTLogin dialog(f.connection, f.paths.sysConfigFile());
        QVERIFY(dialog.connected());
        dialog.show();
        // A fresh fixture holds just the demo set 001, and the grid lists it as its only row.
        QCOMPARE(listed(&dialog), QStringList{QStringLiteral("001|演示帐套")});
        auto *grid = dialog.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        QCOMPARE(lm::testing::columnTitles(grid), (QStringList{"帐套编码", "帐套名称"}));
        // The first row is current as soon as the dialog is shown, so OK without a click would
        // pick 001.
        QCOMPARE(grid->currentIndex().row(), 0);
        lm::testing::doubleClickRow(grid, 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Accepting a row writes its code and name into the shared AppContext, which later forms
        // read.
        QCOMPARE(client::appContext().AccountNo, QStringLiteral("001"));
        QCOMPARE(client::appContext().AccountName, QStringLiteral("演示帐套"));
    }

    void emptyDirectoryGivesAnEmptyCodeThatCannotOpen()
    {
        ShellFixture f;
        // Removes the only set, leaving the directory empty.
        f.directory().accountSets().deleteAccountSet(QStringLiteral("001"));
        {
            Manager manager(f);
            QVERIFY(listed(&manager.dialog).isEmpty());
        }
        // Manager opened the connection. Closing it gives the selection dialog the same starting
        // state as in selectionDialogSetsTheContext.
        f.connection.close();
        TfrmZTLogin dialog(f.connection, f.paths.sysConfigFile());
        dialog.show();
        QVERIFY(listed(&dialog).isEmpty());
        // With no rows, OK is still accepted. It records an empty code, which the login form then
        // cannot open.
        button(&dialog, "btnOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(client::appContext().AccountNo, QString());
        TfrmLogin login(f.data, f.paths);
        QVERIFY(!login.accountSetOpened());
    }

    // The list's right-click menu in the client's style: the arrows choose an item, Return or
    // Space runs it.
    void rightClickMenuTakesReturnAndSpace_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void rightClickMenuTakesReturnAndSpace()
    {
        QFETCH(int, key);
        ShellFixture f;
        // Declared before the Manager, so it outlives the menu that uses it.
        ShellStyle style;
        Manager manager(f);
        QVERIFY(QTest::qWaitForWindowExposed(&manager.dialog));
        auto *grid = manager.dialog.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        grid->setFocus();
        // Takes the first QMenu child of the dialog, which is the grid's context menu.
        auto *menu = manager.dialog.findChild<QMenu *>();
        menu->setStyle(&style);
        // The signal is emitted directly at (10,10) instead of simulating a mouse click, so the
        // test does not depend on where the grid's rows are drawn.
        emit grid->customContextMenuRequested(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        testing::ModalDriver driver;
        // The new-set dialog that the menu command opens is simply cancelled, because only the key
        // handling is under test.
        driver.next(QStringLiteral("NewZTFrm"), [](QWidget *w) { button(w, "btnCancel")->click(); });
        // With no active item, Down selects the first entry, and that entry must be actNew.
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), command(&manager.dialog, "actNew"));
        QTest::keyClick(menu, Qt::Key(key));
        // The menu runs its action after the key event returns. QTRY_VERIFY keeps the event loop
        // spinning until the driver has handled NewZTFrm.
        QTRY_VERIFY(driver.finished());
        QVERIFY(driver.failures().isEmpty());
        QVERIFY(!menu->isVisible());
    }

    void createAddsFolderAndRow()
    {
        ShellFixture f;
        Manager manager(f);
        QCOMPARE(manager.dialog.windowTitle(), QStringLiteral("帐套管理"));
        createWith(f, manager.dialog, QStringLiteral("002"), QStringLiteral("新公司"), QStringLiteral("新公司有限公司"));
        QCOMPARE(listed(&manager.dialog), (QStringList{QStringLiteral("001|演示帐套"), QStringLiteral("002|新公司")}));
        // After a create, the new row becomes the current one.
        QCOMPARE(manager.dialog.currentCode(), QStringLiteral("002"));
        QVERIFY(f.server().databases().accountSetExists(QStringLiteral("002")));
        // A successful create shows no message at all, not even a confirmation.
        QVERIFY(f.messages.shown().isEmpty());
    }

    void createRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Each row expects exactly one message and an unchanged directory. createWith cancels the
        // dialog after the refusal.
        QTest::newRow("no code") << "" << "x" << QStringLiteral("帐套代码不能为空");
        QTest::newRow("no name") << "005" << "" << QStringLiteral("帐套名称不能为空");
        QTest::newRow("code in use") << "001" << "x" << QStringLiteral("帐套代码已存在，请换一个代码");
        // The fixture registers "abc" in lower case, so "ABC" checks that code clashes ignore
        // case.
        QTest::newRow("code in use, other case") << "ABC" << "x" << QStringLiteral("帐套代码已存在，请换一个代码");
    }
    void createRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ShellFixture f;
        // The company field is left empty.
        f.directory().accountSets().createAccountSet({QStringLiteral("abc"), QStringLiteral("小写"), QString()});
        Manager manager(f);
        const QStringList before = directory(f);
        createWith(f, manager.dialog, code, name);
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(directory(f), before);
    }

    void unsafeCodesAreRefusedByTheServer_data()
    {
        QTest::addColumn<QString>("code");
        // Covers dot names, parent-directory steps, both path separators, a drive prefix, a
        // wildcard, a leading space and a trailing dot.
        for (const char *code : {".", "..", "../x", "a/b", "a\\b", "C:x", "a*", " a", "a."})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void unsafeCodesAreRefusedByTheServer()
    {
        QFETCH(QString, code);
        ShellFixture f;
        Manager manager(f);
        // Lists only the top level of the install root. A code that escaped the data folder
        // through ".." could leave an entry here.
        const QStringList before = QDir(f.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        createWith(f, manager.dialog, code, QStringLiteral("坏"));
        QCOMPARE(f.messages.shown().size(), 1);
        // Only the prefix is fixed. The rest of the text is whatever the server reported.
        QVERIFY2(f.messages.last().text.startsWith(QStringLiteral("新建帐套出错！")), qPrintable(f.messages.last().text));
        // Both the directory and the root listing must be unchanged, so a refused code registers
        // nothing and creates no folder.
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
        QCOMPARE(QDir(f.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // A code the server refuses keeps the dialog open with what was typed and the server's
    // message; a corrected code then creates the set.
    void refusedCodeKeepsTheDialogOpen_data()
    {
        QTest::addColumn<QString>("code");
        for (const char *code : {"a/b", ".."})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void refusedCodeKeepsTheDialogOpen()
    {
        QFETCH(QString, code);
        ShellFixture f;
        Manager manager(f);
        testing::ModalDriver driver;
        // The lambda captures by reference because it reads f.messages and the current data row.
        driver.next(QStringLiteral("NewZTFrm"), [&](QWidget *w) {
            fill(w, "AccountNo", code);
            fill(w, "AccountName", QStringLiteral("新公司"));
            fill(w, "CompanyName", QStringLiteral("新公司有限公司"));
            button(w, "btnOK")->click();
            // Outside a test function, QVERIFY only returns from the lambda. Its failure is still
            // recorded and is also reported through driver.failures().
            QVERIFY(w->isVisible());
            QCOMPARE(f.messages.shown().size(), 1);
            QVERIFY2(f.messages.last().text.startsWith(QStringLiteral("新建帐套出错！")), qPrintable(f.messages.last().text));
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("AccountNo"))->text(), code);
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("AccountName"))->text(), QStringLiteral("新公司"));
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("CompanyName"))->text(), QStringLiteral("新公司有限公司"));
            // Only the code is corrected. The name and company kept from the first attempt are
            // what get registered.
            fill(w, "AccountNo", QStringLiteral("002"));
            button(w, "btnOK")->click();
        });
        command(&manager.dialog, "actNew")->trigger();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        QCOMPARE(directory(f), (QStringList{QStringLiteral("001|演示帐套"), QStringLiteral("002|新公司")}));
        // The row created on the second attempt becomes the current one.
        QCOMPARE(manager.dialog.currentCode(), QStringLiteral("002"));
    }

    void cancelLeavesTheDirectory()
    {
        ShellFixture f;
        Manager manager(f);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("NewZTFrm"), [](QWidget *w) {
            // A code is typed but cancelled, so nothing reaches the directory or the server.
            fill(w, "AccountNo", QStringLiteral("009"));
            button(w, "btnCancel")->click();
        });
        command(&manager.dialog, "actNew")->trigger();
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
        QVERIFY(!f.server().databases().accountSetExists(QStringLiteral("009")));
    }

    void createOverAnUnlistedFolderKeepsItsDatabase()
    {
        // Only SQLite account sets live as plain folders under Server/data.
        if (lm::testing::booksOnPostgres())
            QSKIP("unlisted folders are SQLite account sets");
        ShellFixture f;
        const QString folder = f.root() + QStringLiteral("/Server/data/003");
        // Makes a folder for 003 holding a database that no directory row refers to.
        QDir().mkpath(folder);
        QVERIFY(QFile::copy(f.root() + QStringLiteral("/Server/data/001/LmData.mdb"), folder + QStringLiteral("/LmData.mdb")));
        const QByteArray before = digest(folder + QStringLiteral("/LmData.mdb"));
        Manager manager(f);
        createWith(f, manager.dialog, QStringLiteral("003"), QStringLiteral("旧帐"));
        QVERIFY(f.messages.shown().isEmpty());
        // The equal digest shows that the create registered the existing database and did not
        // overwrite it from the template.
        QCOMPARE(digest(folder + QStringLiteral("/LmData.mdb")), before);
        QVERIFY(directory(f).contains(QStringLiteral("003|旧帐")));
    }

    void deletingTheOpenSetIsRefused()
    {
        ShellFixture f;
        // Marks 001 as the set this client has open. That alone makes the manager refuse to delete
        // it.
        client::appContext().AccountNo = QStringLiteral("001");
        Manager manager(f);
        command(&manager.dialog, "actDelete")->trigger();
        // The refusal comes as an error titled as such, with no confirmation question first.
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("删除帐套出错，帐套正在使用！")});
        QCOMPARE(f.messages.last().title, QStringLiteral("错误"));
        QVERIFY(f.server().databases().accountSetExists(QStringLiteral("001")));
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
    }

    void deletingAnotherSetRemovesFolderAndRow()
    {
        ShellFixture f;
        client::appContext().AccountNo = QStringLiteral("001");
        f.directory().accountSets().createAccountSet({QStringLiteral("002"), QStringLiteral("乙"), QString()});
        Manager manager(f);
        auto *grid = manager.dialog.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        // Row 1 is 002, because the grid lists 001 first.
        grid->setCurrentIndex(grid->model()->index(1, 0));
        // With no answer queued, the confirmation is answered Cancel, so nothing is deleted yet.
        command(&manager.dialog, "actDelete")->trigger(); // the question is answered Cancel
        QCOMPARE(f.messages.last().text, QStringLiteral("真的要删除<乙>帐套吗？"));
        QCOMPARE(f.messages.last().title, QStringLiteral("提醒"));
        QCOMPARE(directory(f).size(), 2);
        // Answers the next question Ok, so the second trigger goes through with the delete.
        f.messages.answer(MessageButton::Ok);
        command(&manager.dialog, "actDelete")->trigger();
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
        // The grid refreshes after a delete, and 001 is left as the only row.
        QCOMPARE(listed(&manager.dialog), QStringList{QStringLiteral("001|演示帐套")});
        QVERIFY(!f.server().databases().accountSetExists(QStringLiteral("002")));
    }

    void deletingASetOpenElsewhereIsRefused()
    {
        ShellFixture f;
        f.directory().accountSets().createAccountSet({QStringLiteral("002"), QStringLiteral("乙"), QString()});
        // A second session, separate from the fixture's connection, keeps set 002 in use.
        auto other = f.server().newSession();
        // Connects to 002, logs in as SYS and runs a query, so that session is really working in
        // the set's database.
        other->data().call(remote::Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("002"), QString(), QString()});
        other->data().login(QStringLiteral("SYS"), QString());
        other->data().fetch({remote::Module::Datas, QStringLiteral("pTmp"), QStringLiteral("select count(*) from AppUser")});
        Manager manager(f);
        auto *grid = manager.dialog.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        grid->setCurrentIndex(grid->model()->index(1, 0));
        // The confirmation is accepted, so any refusal must come from the server.
        f.messages.answer(MessageButton::Ok);
        command(&manager.dialog, "actDelete")->trigger();
        QVERIFY2(f.messages.last().text.startsWith(QStringLiteral("删除帐套出错")), qPrintable(f.messages.last().text));
        QCOMPARE(directory(f).size(), 2);
        // After the failed delete, the selection stays on the row that was refused.
        QCOMPARE(manager.dialog.currentCode(), QStringLiteral("002"));
    }

    // With an administrator password on the server, the dialogs ask for it when the server
    // needs it; a wrong one shows the server's message and is asked again; once accepted it
    // holds for the session.
    void administratorPasswordIsAskedForAndRetried()
    {
        ShellFixture f;
        // Once set, the server asks for this password before operations that change account sets.
        f.server().administratorPassword().set(QStringLiteral("管理员口令"));
        Manager manager(f);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("NewZTFrm"), [](QWidget *w) {
            fill(w, "AccountNo", QStringLiteral("002"));
            fill(w, "AccountName", QStringLiteral("乙"));
            // OK asks for the password while the dialog is open: pressed from the event loop,
            // so that the driver is free to answer that question.
            QTimer::singleShot(0, button(w, "btnOK"), &QPushButton::click);
        });
        // The first prompt gets a wrong password, which must produce one message and a second
        // prompt.
        driver.next(QStringLiteral("AdministratorPasswordPrompt"), [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("服务器管理员密码"));
            auto *password = w->findChild<QLineEdit *>(QStringLiteral("Password"));
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            // Types the characters as keystrokes, so the password goes through the masked field.
            QTest::keyClicks(password, QStringLiteral("wrong"));
            button(w, "btnOK")->click();
        });
        driver.next(QStringLiteral("AdministratorPasswordPrompt"), [](QWidget *w) {
            auto *password = w->findChild<QLineEdit *>(QStringLiteral("Password"));
            // The retry prompt starts empty and does not carry over the rejected text.
            QVERIFY(password->text().isEmpty());
            password->setText(QStringLiteral("管理员口令"));
            button(w, "btnOK")->click();
        });
        command(&manager.dialog, "actNew")->trigger();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        // The wrong password produces exactly one message, and the successful create adds none.
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("管理员密码错误")});
        const QStringList both{QStringLiteral("001|演示帐套"), QStringLiteral("002|乙")};
        QCOMPARE(directory(f), both);
        QCOMPARE(listed(&manager.dialog), both);

        driver.next(QStringLiteral("EditZTFrm"), [](QWidget *w) {
            fill(w, "AccountName", QStringLiteral("乙二"));
            button(w, "btnOK")->click();
        });
        // Only EditZTFrm is queued here, so the rename must run without a second password prompt.
        command(&manager.dialog, "actRename")->trigger(); // no password asked again
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        QCOMPARE(directory(f), (QStringList{QStringLiteral("001|演示帐套"), QStringLiteral("002|乙二")}));
    }

    void cancellingTheAdministratorPasswordChangesNothing()
    {
        ShellFixture f;
        f.directory().accountSets().createAccountSet({QStringLiteral("002"), QStringLiteral("乙"), QString()});
        f.server().administratorPassword().set(QStringLiteral("管理员口令"));
        Manager manager(f);
        auto *grid = manager.dialog.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        grid->setCurrentIndex(grid->model()->index(1, 0));
        // Accepts the delete confirmation, so the password prompt comes next.
        f.messages.answer(MessageButton::Ok);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("AdministratorPasswordPrompt"), [](QWidget *w) { button(w, "btnCancel")->click(); });
        command(&manager.dialog, "actDelete")->trigger();
        QVERIFY(driver.failures().isEmpty());
        // Only the confirmation was shown, and cancelling the prompt adds no error message.
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("真的要删除<乙>帐套吗？")});
        QCOMPARE(directory(f).size(), 2);
        QVERIFY(f.server().databases().accountSetExists(QStringLiteral("002")));
    }

    // A backup holds every password of the set: with an administrator password set, the
    // backup command asks for it.
    void backupAsksForTheAdministratorPassword()
    {
        ShellFixture f;
        // Backup works on the set the fixture has logged into.
        f.logIn();
        f.server().administratorPassword().set(QStringLiteral("管理员口令"));
        const QString file = f.paths.backupDir() + QStringLiteral("/001.mdb");
        // Queues this path as the file dialog's answer, so no real file dialog opens.
        f.dialogs.answer(file);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("AdministratorPasswordPrompt"), [](QWidget *w) {
            fill(w, "Password", QStringLiteral("管理员口令"));
            button(w, "btnOK")->click();
        });
        backupAccountSet(f.connection, f.paths, nullptr);
        QVERIFY(driver.failures().isEmpty());
        QVERIFY2(f.messages.shown().isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char('\n'))));
        QFile copy(file);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The first bytes of an SQLite database file are the text "SQLite format 3", so this shows
        // the copy is a real database.
        QVERIFY(copy.read(16).startsWith("SQLite format 3"));
    }

    void renameChangesOnlyTheName()
    {
        ShellFixture f;
        Manager manager(f);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("EditZTFrm"), [](QWidget *w) {
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("AccountName"))->text(), QStringLiteral("演示帐套"));
            fill(w, "AccountName", QString());
            button(w, "btnOK")->click();
            QVERIFY(w->isVisible());
            fill(w, "AccountName", QStringLiteral("改名了"));
            button(w, "btnOK")->click();
        });
        command(&manager.dialog, "actRename")->trigger();
        QVERIFY(driver.failures().isEmpty());
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("帐套名称不能为空")});
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|改名了")});
        QVERIFY(f.server().databases().accountSetExists(QStringLiteral("001")));
    }

    void backupProposesTheNameInTheBackupFolder()
    {
        ShellFixture f;
        // Fixes the clock for the backup's proposed file name. Code 001 with this date gives
        // 001_20240305_LmData.mdb.
        FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        f.logIn();
        QTemporaryDir target;
        const QString file = target.filePath(QStringLiteral("copy.mdb"));
        f.dialogs.answer(file);
        backupAccountSet(f.connection, f.paths, nullptr);
        QCOMPARE(f.dialogs.requests().size(), 1);
        const widgets::FileDialogRequest request = f.dialogs.requests().first();
        QCOMPARE(request.fileName, QStringLiteral("001_20240305_LmData.mdb"));
        // Proposes the Backup folder under Server/data.
        QCOMPARE(request.directory, f.root() + QStringLiteral("/Server/data/Backup"));
        QCOMPARE(request.filter, QStringLiteral("数据库文件|*.mdb"));
        // The proposed folder already exists by the time the dialog is opened.
        QVERIFY(QDir(request.directory).exists());
        QVERIFY(f.messages.shown().isEmpty());
        QFile copy(file);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.read(16).startsWith("SQLite format 3"));
    }

    void backupNeverReplacesAFile()
    {
        ShellFixture f;
        f.logIn();
        QTemporaryDir target;
        const QString file = target.filePath(QStringLiteral("old.mdb"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Writes known contents so the later read can show the file was not overwritten.
        old.write("older backup");
        old.close();
        f.dialogs.answer(file);
        backupAccountSet(f.connection, f.paths, nullptr);
        QCOMPARE(f.messages.shown().size(), 1);
        // The refusal shows one error message, and the old contents survive unchanged.
        QVERIFY(f.messages.last().text.startsWith(QStringLiteral("备份数据出错！")));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older backup"));
    }

    void cancelledBackupDoesNothing()
    {
        ShellFixture f;
        f.logIn();
        // No answer is queued, so the file request returns no path and the backup stops there.
        backupAccountSet(f.connection, f.paths, nullptr);
        QCOMPARE(f.dialogs.requests().size(), 1);
        QVERIFY(f.messages.shown().isEmpty());
        // No file appears in the backup folder.
        QVERIFY(QDir(f.paths.backupDir()).entryList(QDir::Files).isEmpty());
    }

    void restoreRegistersWithEmptyCompanyFields()
    {
        ShellFixture f;
        f.logIn();
        const QString file = f.paths.backupDir() + QStringLiteral("/001.mdb");
        f.dialogs.answer(file);
        // First makes a real backup of 001 to restore from.
        backupAccountSet(f.connection, f.paths, nullptr);
        QVERIFY(QFile::exists(file));

        // The same path answers the restore's open-file request.
        f.dialogs.answer(file);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("HuiFZTFrm"), [](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("帐套恢复"));
            // The apostrophe in the code must reach the directory and the server unchanged.
            fill(w, "AccountNo", QStringLiteral("O'Neil"));
            fill(w, "AccountName", QStringLiteral("恢复的帐"));
            button(w, "btnOK")->click();
        });
        restoreAccountSet(f.connection, f.paths, nullptr);
        QVERIFY(driver.failures().isEmpty());
        QVERIFY2(f.messages.shown().isEmpty(), qPrintable(f.messages.texts().join(QLatin1Char('\n'))));
        const widgets::FileDialogRequest request = f.dialogs.requests().last();
        // The filter here differs from the one the backup dialog uses.
        QCOMPARE(request.filter, QStringLiteral("mdb|*.mdb"));
        QCOMPARE(request.directory, f.paths.backupDir());
        QVERIFY(directory(f).contains(QStringLiteral("O'Neil|恢复的帐")));
        bool seen = false;
        for (const remote::AccountSetInfo &set : f.directory().accountSets().listAccountSets()) {
            if (set.code != QStringLiteral("O'Neil"))
                continue;
            seen = true;
            // A restore registers the set with an empty company, whatever the backup held.
            QVERIFY(set.company.isEmpty());
        }
        QVERIFY(seen);
        QVERIFY(f.server().databases().accountSetExists(QStringLiteral("O'Neil")));
    }

    void restoreRefusesAnExistingCode()
    {
        ShellFixture f;
        f.logIn();
        const QString file = f.paths.backupDir() + QStringLiteral("/001.mdb");
        f.dialogs.answer(file);
        backupAccountSet(f.connection, f.paths, nullptr);
        // Hashes the live database of 001, so the refused restore can be shown to leave it alone.
        const QByteArray before = digest(f.root() + QStringLiteral("/Server/data/001/LmData.mdb"));
        f.dialogs.answer(file);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("HuiFZTFrm"), [](QWidget *w) {
            fill(w, "AccountNo", QStringLiteral("001"));
            fill(w, "AccountName", QStringLiteral("重复"));
            button(w, "btnOK")->click();
            // A code that is already in use keeps the dialog open, and Cancel then ends the
            // restore.
            QVERIFY(w->isVisible());
            button(w, "btnCancel")->click();
        });
        restoreAccountSet(f.connection, f.paths, nullptr);
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("帐套代码已存在，请换一个代码")});
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
        // Only the clash message is shown, and 001's database is unchanged.
        QCOMPARE(digest(f.root() + QStringLiteral("/Server/data/001/LmData.mdb")), before);
    }

    void restoreOfAFileThatIsNoAccountSetIsRefused()
    {
        ShellFixture f;
        f.logIn();
        const QString file = f.paths.backupDir() + QStringLiteral("/junk.mdb");
        QDir().mkpath(f.paths.backupDir());
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // The file has an .mdb name but is not a database, so the restore must fail on its
        // contents.
        junk.write("not a database at all");
        junk.close();
        f.dialogs.answer(file);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("HuiFZTFrm"), [](QWidget *w) {
            fill(w, "AccountNo", QStringLiteral("007"));
            fill(w, "AccountName", QStringLiteral("坏文件"));
            button(w, "btnOK")->click();
            // A failed restore also keeps the dialog open.
            QVERIFY(w->isVisible());
            button(w, "btnCancel")->click();
        });
        restoreAccountSet(f.connection, f.paths, nullptr);
        QCOMPARE(f.messages.shown().size(), 1);
        QVERIFY2(f.messages.last().text.startsWith(QStringLiteral("帐套恢复出错！")), qPrintable(f.messages.last().text));
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
    }

    void restoreRefusesUnsafeCodes_data()
    {
        QTest::addColumn<QString>("code");
        // This is a smaller set than the create test uses, but it covers parent steps, a separator
        // and a trailing dot.
        for (const char *code : {"..", "../x", "a/b", "a."})
            QTest::newRow(code) << QString::fromLatin1(code);
    }
    void restoreRefusesUnsafeCodes()
    {
        QFETCH(QString, code);
        ShellFixture f;
        f.logIn();
        const QString file = f.paths.backupDir() + QStringLiteral("/001.mdb");
        f.dialogs.answer(file);
        backupAccountSet(f.connection, f.paths, nullptr);
        const QStringList before = QDir(f.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // Also lists Server/data, because a restored file would be written there.
        const QStringList data = QDir(f.root() + QStringLiteral("/Server/data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        f.dialogs.answer(file);
        testing::ModalDriver driver;
        driver.next(QStringLiteral("HuiFZTFrm"), [code](QWidget *w) {
            fill(w, "AccountNo", code);
            fill(w, "AccountName", QStringLiteral("坏"));
            button(w, "btnOK")->click();
            // Refused: the dialog stays with what was typed.
            QVERIFY(w->isVisible());
            QCOMPARE(w->findChild<QLineEdit *>(QStringLiteral("AccountNo"))->text(), code);
            button(w, "btnCancel")->click();
        });
        restoreAccountSet(f.connection, f.paths, nullptr);
        QCOMPARE(f.messages.shown().size(), 1);
        // Only "出错" is required, because the refusal may come from the client or from the server,
        // each with its own prefix.
        QVERIFY2(f.messages.last().text.contains(QStringLiteral("出错")), qPrintable(f.messages.last().text));
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
        QCOMPARE(QDir(f.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QCOMPARE(QDir(f.root() + QStringLiteral("/Server/data")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), data);
    }

    void createWithoutTemplateRegistersNothing()
    {
        // The SQLite template is the file Server/data/LmData.mdb, and removing it is what this
        // test does.
        if (lm::testing::booksOnPostgres())
            QSKIP("the template of PostgreSQL account sets is a database of the cluster");
        ShellFixture f;
        // Without the template, creating a set must fail.
        QVERIFY(QFile::remove(f.root() + QStringLiteral("/Server/data/LmData.mdb")));
        Manager manager(f);
        createWith(f, manager.dialog, QStringLiteral("004"), QStringLiteral("无模板"));
        QCOMPARE(f.messages.shown().size(), 1);
        QVERIFY2(f.messages.last().text.startsWith(QStringLiteral("新建帐套出错！")), qPrintable(f.messages.last().text));
        // The failed create leaves neither a directory row nor a grid row behind.
        QCOMPARE(directory(f), QStringList{QStringLiteral("001|演示帐套")});
        QCOMPARE(listed(&manager.dialog), QStringList{QStringLiteral("001|演示帐套")});
    }

    void backupName()
    {
        // The name is the code, then the date as yyyyMMdd, then LmData.mdb, joined by underscores.
        // For 001 on 2024-01-31 this gives 001_20240131_LmData.mdb.
        QCOMPARE(proposedBackupName(QStringLiteral("001"), QDate(2024, 1, 31)), QStringLiteral("001_20240131_LmData.mdb"));
    }
};

QTEST_MAIN(ShellAccountSetTest)
#include "tst_shell_account_sets.moc"
