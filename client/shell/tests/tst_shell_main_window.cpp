#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/data/SqlText.h"
#include "client/shell/Pictures.h"
#include "client/shell/TfrmMDIClient.h"
#include "client/shell/TfrmMain.h"
#include "client/tools/CalendarExFrm.h"
#include "platform/core/Clock.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/ChineseFonts.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/LinkLabel.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace lm;
using namespace lm::shell;
using widgets::MessageButton;
using widgets::WindowRegistry;

namespace {

// Stands in for the function windows other parts of the client provide.
class SampleWindow : public widgets::Form
{
public:
    // Only the title is set from the caption, which is the registry class name; the object names
    // the tests compare, such as frmArapZh, are not assigned here.
    explicit SampleWindow(const QString &caption)
    {
        setWindowTitle(caption);
        resize(300, 200);
    }
};

// Class names that get sample factories; a command whose class is missing here, such as mnuFykz,
// has no window to open, which commandsWithoutTheirWindowSaySo relies on.
const QStringList SampleClasses = {
    QStringLiteral("TfrmArapZh"), QStringLiteral("TfrmArapZcLb"), QStringLiteral("TfrmArapType"),
    QStringLiteral("TDepartFrm"), QStringLiteral("TfrmEemployee"), QStringLiteral("TfrmSysUser"),
    QStringLiteral("TfrmPopedom"), QStringLiteral("TFrmRptXjyhHZ"), QStringLiteral("TfrmLog"),
};

// Each lambda captures its class name by value, so every factory builds a window captioned with
// its own class; the parent argument is ignored.
void registerSamples()
{
    for (const QString &cls : SampleClasses)
        WindowRegistry::instance().add(cls, [cls](QWidget *) { return new SampleWindow(cls); });
}

// Removes exactly the names registered above, so the process-wide registry holds none of them
// after the suite.
void unregisterSamples()
{
    for (const QString &cls : SampleClasses)
        WindowRegistry::instance().remove(cls);
}

// Owns one main window for a test; the navigation panel must exist before show(), and the fixture
// must already be logged in when this is constructed.
struct MainWindow
{
    explicit MainWindow(ShellFixture &f)
        : window(f.data, f.paths)
    {
        navigation = window.createNavigationPanel();
        window.show();
    }
    // Closes the MDI children whenever the wrapper leaves scope, which matters where one test
    // builds two wrappers in a row on the same fixture.
    ~MainWindow() { window.mdiArea()->closeAllSubWindows(); }

    QAction *command(const char *name) const { return window.command(QString::fromLatin1(name)); }
    // Searches the navigation panel's children, so a name like "mnuZh" resolves to the panel's
    // widget, not to the menu action of the same name.
    QWidget *item(const char *name) const { return navigation->findChild<QWidget *>(QString::fromLatin1(name)); }
    // Object names of the MDI children in the area's list order; the navigation panel,
    // frmMDIClient, comes first, so a count of 1 means no function window is open.
    QStringList openWindows() const
    {
        QStringList names;
        for (QMdiSubWindow *w : window.mdiArea()->subWindowList())
            names << w->widget()->objectName();
        return names;
    }

    // Declared before navigation because the panel pointer is obtained from this window in the
    // constructor body.
    TfrmMain window;
    TfrmMDIClient *navigation;
};

// A group without any rights row, and one user in it.
void addClerk(ShellFixture &f, const QString &group)
{
    // SqlText::quote keeps a name with a quote, such as "Sales'1" from the data rows, valid inside
    // the literal.
    f.exec(QStringLiteral("insert into AppUserGroup (gName) values (") + SqlText::quote(group) + QStringLiteral(")"));
    // User ID 7 with code cn and an empty password; the group gets no Sys_GroupFuncRight rows
    // here, so callers add rights themselves.
    f.exec(QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (7, 'cn', '出纳', '', ")
           + SqlText::quote(group) + QStringLiteral(")"));
}

} // namespace

class ShellMainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fonts and sample factories are set up once for every test in the run.
        widgets::installChineseFonts();
        registerSamples();
    }
    void cleanupTestCase() { unregisterSamples(); }

    // One string per top menu, "title:name=text,…", with separators written as "—" and invisible
    // actions suffixed " (hidden)", so a single compare checks order, captions and visibility
    // together.
    void menusHaveEveryEntryInOrder()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        QStringList menus;
        for (QAction *top : main.window.menuBar()->actions()) {
            QStringList entries;
            for (QAction *a : top->menu()->actions()) {
                QString entry = a->isSeparator() ? QStringLiteral("—") : a->objectName() + QLatin1Char('=') + a->text();
                if (!a->isVisible())
                    entry += QStringLiteral(" (hidden)");
                entries << entry;
            }
            menus << top->text() + QLatin1Char(':') + entries.join(QLatin1Char(','));
        }
        const QStringList expected = {
            QStringLiteral("文件:mnuBackup=备份数据,mnuRestore=恢复数据,—,mnuUser=用户管理,Password_mnu=更换密码,"
                           "mnuPopedom=权限设置,—,mnuAcount=帐套管理,mnuSystemSet=系统设置,—,Exit_mnu=退出系统"),
            QStringLiteral("基础资料:mnuBm=部门资料,mnuYg=人员资料,—,mnuSrzclb=收入支出类别,mnuSfkfs=收付款方式,mnuZh=帐户资料"),
            QStringLiteral("财务管理:mnuFykz=费用开支单,mnuYhckqk=银行存取款单,mnuQtsr=其它收入单,—,mnuXjyhBb=现金银行总帐表,"
                           "mnuBbSzLsz=现金银行明细帐,mnuBbSzHz=费用开支及其它收入汇总表,mnuBbSzMx=费用开支及其它收入明细表"),
            QStringLiteral("窗口:Cascade_mnu=层叠,Horizontally_mnu=平铺,—,MinAll_mnu=全部最小,CloseAll_mnu=全部关闭"),
            QStringLiteral("工具:Tool_mnu=万年历,— (hidden),mnuLog=系统日志 (hidden)"),
            QStringLiteral("帮助:HelpBook_mnu=系统帮助,—,About_mnu=访问主页,—,mbAbout=关于"),
        };
        QCOMPARE(menus, expected);
        // mnuBegin is a command of the window but belongs to no listed menu entry, and it stays
        // invisible; initialiseEmptiesTheListedTables still triggers it directly.
        QVERIFY(main.command("mnuBegin"));
        QVERIFY(!main.command("mnuBegin")->isVisible());
        QCOMPARE(main.window.windowTitle(), QStringLiteral("岚木记账财务软件V1.0"));
    }

    void statusBarAndContext()
    {
        ShellFixture f;
        // Created before the window so the date panel reads the fixed clock's date rather than the
        // real one.
        FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        f.logIn();
        MainWindow main(f);
        const QList<QPair<QString, int>> panels = {
            {QStringLiteral("帐套：演示帐套"), 180},
            {QStringLiteral("操作员：系统管理员"), 120},
            {QStringLiteral("时间：2024-03-05"), 110},
        };
        // Panels are found as Panel1 to Panel3 by index + 1; each must have both the expected text
        // and the exact width.
        for (int i = 0; i < panels.size(); ++i) {
            auto *panel = main.window.findChild<QLabel *>(QStringLiteral("Panel%1").arg(i + 1));
            QCOMPARE(panel->text(), panels.at(i).first);
            QCOMPARE(panel->width(), panels.at(i).second);
        }
        // Panel4 has only its width checked.
        QCOMPARE(main.window.findChild<QLabel *>(QStringLiteral("Panel4"))->width(), 50);
        // Building the window also stores a non-zero child-area size in the shared context.
        const client::AppContext &context = client::appContext();
        QVERIFY(context.ChildHeight > 0);
        QVERIFY(context.ChildWidth > 0);
    }

    // The defaults are picked at window construction: empty CK and SJZL give 0, otherwise the row
    // with the lowest XH wins, e.g. ID 6 (XH 1) over ID 5 (XH 2), so not the lowest ID.
    void defaultsComeFromTheCatalogues()
    {
        ShellFixture f;
        f.logIn();
        f.exec(QStringLiteral("delete from CK"));
        f.exec(QStringLiteral("delete from SJZL"));
        {
            MainWindow main(f);
            QCOMPARE(client::appContext().DefaultWarehouseId, 0);
            QCOMPARE(client::appContext().DefaultPriceGradeId, 0);
        }
        f.exec(QStringLiteral("insert into CK (ID, MC, XH) values (5, '二号库', 2)"));
        f.exec(QStringLiteral("insert into CK (ID, MC, XH) values (6, '一号库', 1)"));
        f.exec(QStringLiteral("insert into SJZL (ID, MC, XH) values (3, '批发价', 1)"));
        MainWindow main(f);
        QCOMPARE(client::appContext().DefaultWarehouseId, 6);
        QCOMPARE(client::appContext().DefaultPriceGradeId, 3);
    }

    // Group 1 is selected at start; its button is wider (107 against 83), white, and padded with
    // three trailing blanks, while the others are tinted and unpadded.
    void navigationPanelStartsOnFinance()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        QCOMPARE(main.navigation->windowTitle(), QStringLiteral("业务导航"));
        QCOMPARE(main.navigation->size(), QSize(673, 448));
        QCOMPARE(main.navigation->currentGroup(), 1);
        const QList<widgets::FlatButton *> buttons = main.navigation->groupButtons();
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("财务管理   "));
        QCOMPARE(buttons.at(1)->width(), 107);
        QCOMPARE(buttons.at(1)->color(), QColor(Qt::white));
        for (int i : {0, 2, 3}) {
            QCOMPARE(buttons.at(i)->width(), 83);
            QCOMPARE(buttons.at(i)->color(), QColor(239, 244, 255));
            QCOMPARE(buttons.at(i)->text(), buttons.at(i)->text().trimmed());
        }
        auto *frame = main.navigation->findChild<QWidget *>(QStringLiteral("Shape1"));
        // The Shape1 frame sits 4 px left of and above the selected button, 6 px wider and 7 px
        // taller; a 107×25 button at (10,20) gives (6,16,113,32).
        QCOMPARE(frame->geometry(), QRect(buttons.at(1)->x() - 4, buttons.at(1)->y() - 4, 107 + 6, buttons.at(1)->height() + 7));
        QMdiSubWindow *panel = main.window.navigationWindow();
        QVERIFY(panel);
        // The panel's sub-window has no close button and no system menu, so the user has no way to
        // close it.
        QVERIFY(!(panel->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(panel->windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!panel->systemMenu());
    }

    // Clicking the already selected group twice must neither add blanks nor strip them; switching
    // groups moves the padding and the wider width to the new button.
    void clickingTheSelectedGroupKeepsThreeBlanks()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        const QList<widgets::FlatButton *> buttons = main.navigation->groupButtons();
        buttons.at(1)->click();
        buttons.at(1)->click();
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("财务管理   "));
        buttons.at(3)->click();
        QCOMPARE(main.navigation->currentGroup(), 3);
        QCOMPARE(buttons.at(1)->text(), QStringLiteral("财务管理"));
        QCOMPARE(buttons.at(1)->width(), 83);
        QCOMPARE(buttons.at(3)->text(), QStringLiteral("联系信息   "));
    }

    // Triggering the command of an open window opens no second copy; it activates that window and
    // restores it if minimised.
    void openingAnOpenWindowBringsItToFront()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        main.command("mnuZh")->trigger();
        main.command("mnuBm")->trigger();
        QCOMPARE(main.window.mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("DepartFrm"));
        // Index 1 is frmArapZh, since the navigation panel is at index 0.
        main.window.mdiArea()->subWindowList().at(1)->showMinimized();
        main.command("mnuZh")->trigger();
        QCOMPARE(main.openWindows(), (QStringList{QStringLiteral("frmMDIClient"), QStringLiteral("frmArapZh"), QStringLiteral("DepartFrm")}));
        QMdiSubWindow *active = main.window.mdiArea()->activeSubWindow();
        QCOMPARE(active->widget()->objectName(), QStringLiteral("frmArapZh"));
        QVERIFY(!active->isMinimized());
    }

    // Eight commands plus the navigation panel make nine sub-windows; a further command is refused
    // with a message and nothing opens.
    void ninthFunctionWindowIsRefused()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        for (const char *name : {"mnuZh", "mnuSrzclb", "mnuSfkfs", "mnuBm", "mnuYg", "mnuUser", "mnuPopedom", "mnuXjyhBb"})
            main.command(name)->trigger();
        QCOMPARE(main.openWindows().size(), 9);
        QVERIFY(f.messages.shown().isEmpty());
        main.command("mnuLog")->trigger();
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("打开太多的窗体，请关掉不必要的窗体！")});
        QCOMPARE(main.openWindows().size(), 9);
        // A window that closes itself frees its place.
        auto *own = qobject_cast<QDialog *>(main.window.mdiArea()->subWindowList().at(1)->widget());
        // The sample's own reject() closes it; QTRY_COMPARE keeps processing events until the
        // count drops to 8.
        own->reject();
        QTRY_COMPARE(main.openWindows().size(), 8);
        main.command("mnuLog")->trigger();
        QVERIFY(main.openWindows().contains(QStringLiteral("frmLog")));
    }

    // The window is enlarged so cascade and tile have room; none of these arrangements may resize
    // or minimise the panel, and CloseAll leaves only the panel.
    void windowCommandsLeaveTheNavigationPanelAlone()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        main.window.resize(1200, 900);
        QMdiSubWindow *panel = main.window.navigationWindow();
        const QSize size = panel->size();
        main.command("mnuZh")->trigger();
        main.command("mnuBm")->trigger();
        for (const char *arrangement : {"Cascade_mnu", "Horizontally_mnu", "MinAll_mnu"}) {
            main.command(arrangement)->trigger();
            QCOMPARE(panel->size(), size);
            QVERIFY(!panel->isMinimized());
        }
        main.command("CloseAll_mnu")->trigger();
        QTRY_COMPARE(main.openWindows(), QStringList{QStringLiteral("frmMDIClient")});
        // Calling reject() directly on the panel's dialog must still leave it visible.
        main.navigation->reject(); // Escape or a stray close never removes the panel
        QVERIFY(main.navigation->isVisible());
    }

    // With no rights rows, every mnu-named action is disabled while the listed unrestricted
    // commands stay enabled.
    void groupWithoutRightsSeesOnlyUnrestrictedCommands()
    {
        ShellFixture f;
        addClerk(f, QStringLiteral("出纳组"));
        f.logIn(QStringLiteral("cn"));
        MainWindow main(f);
        for (QAction *a : main.window.findChildren<QAction *>()) {
            if (a->objectName().startsWith(QLatin1String("mnu")))
                QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        }
        for (const char *free : {"Password_mnu", "Exit_mnu", "Cascade_mnu", "Horizontally_mnu", "MinAll_mnu",
                                 "CloseAll_mnu", "Tool_mnu", "HelpBook_mnu", "About_mnu", "mbAbout"})
            QVERIFY2(main.command(free)->isEnabled(), free);
        // Navigation items carry the same rule, including mnuPassword and the mail link lblMail.
        for (const char *item : {"mnuZh", "mnuFykz", "mnuXjyhBb", "mnuPassword", "mnuAcount", "lblMail"})
            QVERIFY2(!main.item(item)->isEnabled(), item);
        // A disabled item ignores clicks.
        QTest::mouseClick(main.item("mnuZh")->findChild<widgets::LinkLabel *>(QStringLiteral("imgmnuZh")), Qt::LeftButton);
        // Only the panel is open, so the click on the disabled item's link opened nothing.
        QCOMPARE(main.openWindows().size(), 1);
    }

    // The second row puts a quote in the group name to prove the rights lookup quotes it the way
    // the inserts do.
    void rightsRowsEnableMenuAndNavigationTogether_data()
    {
        QTest::addColumn<QString>("group");
        QTest::newRow("plain") << QStringLiteral("出纳组");
        QTest::newRow("quote in the name") << QStringLiteral("Sales'1");
    }
    // Rights rows grant three objects plus an upper-case "MNUBM"; as names compare exactly, mnuBm
    // stays disabled, and a granted row enables the menu action and the navigation item alike.
    void rightsRowsEnableMenuAndNavigationTogether()
    {
        QFETCH(QString, group);
        ShellFixture f;
        addClerk(f, group);
        for (const char *object : {"mnuZh", "mnuPassword", "mnuXjyhBb"})
            f.exec(QStringLiteral("insert into Sys_GroupFuncRight values ('LM', ") + SqlText::quote(group)
                   + QStringLiteral(", '01', '") + QLatin1String(object) + QStringLiteral("', '', '2024-01-01')"));
        f.exec(QStringLiteral("insert into Sys_GroupFuncRight values ('LM', ") + SqlText::quote(group)
               + QStringLiteral(", '01', 'MNUBM', '', '2024-01-01')"));
        f.logIn(QStringLiteral("cn"));
        MainWindow main(f);
        QVERIFY(main.command("mnuZh")->isEnabled());
        QVERIFY(main.command("mnuXjyhBb")->isEnabled());
        QVERIFY(!main.command("mnuBm")->isEnabled()); // names compare exactly
        QVERIFY(!main.command("mnuFykz")->isEnabled());
        QVERIFY(main.item("mnuZh")->isEnabled());
        QVERIFY(main.item("mnuXjyhBb")->isEnabled());
        QVERIFY(main.item("mnuPassword")->isEnabled());
        QVERIFY(!main.item("mnuBm")->isEnabled());
        QVERIFY(f.messages.shown().isEmpty());
        // Both the item's image link and a plain link open their window, which is appended last to
        // the MDI list.
        QTest::mouseClick(main.item("mnuZh")->findChild<widgets::LinkLabel *>(QStringLiteral("imgmnuZh")), Qt::LeftButton);
        QCOMPARE(main.openWindows().last(), QStringLiteral("frmArapZh"));
        QTest::mouseClick(main.navigation->findChild<widgets::LinkLabel *>(QStringLiteral("mnuXjyhBb")), Qt::LeftButton);
        QCOMPARE(main.openWindows().last(), QStringLiteral("FrmRptXjyhHZ"));
    }

    // The user code is set after login and before the window is built; the mixed-case "sYs" shows
    // the administrator check ignores letter case.
    void sysInAnyCaseHasEverything()
    {
        ShellFixture f;
        addClerk(f, QStringLiteral("出纳组"));
        f.logIn(QStringLiteral("cn"));
        client::appContext().UserCode = QStringLiteral("sYs"); // a group without rows, yet all is enabled
        MainWindow main(f);
        for (QAction *a : main.window.findChildren<QAction *>()) {
            if (a->objectName().startsWith(QLatin1String("mnu")) && a->isVisible()) // hidden ones read disabled
                QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
        }
        for (auto *item : main.navigation->findChildren<widgets::LinkLabel *>())
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    }

    // Neither command has a registered window in this suite, so each shows the "not provided"
    // message and opens no sub-window.
    void commandsWithoutTheirWindowSaySo()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        main.command("mnuFykz")->trigger();
        main.command("mnuSystemSet")->trigger();
        QCOMPARE(f.messages.shown().size(), 2);
        QCOMPARE(f.messages.last().text, QStringLiteral("该功能尚未提供，请等待以后的版本。"));
        QCOMPARE(main.openWindows().size(), 1);
    }

    void toolCommandOpensTheLunarCalendar()
    {
        ShellFixture f;
        f.logIn();
        // Registered only for this test; removal happens before the assertions so a failing check
        // does not leave the factory in the registry.
        WindowRegistry::instance().add(QStringLiteral("TCalendarExFrm"), [](QWidget *parent) { return new TCalendarExFrm(parent); });
        MainWindow main(f);
        testing::ModalDriver driver;
        QString title;
        // The driver handles the modal calendar: it records the title and rejects the dialog, so
        // trigger() returns and title is filled when checked.
        driver.next(QStringLiteral("TCalendarExFrm"), [&](QWidget *w) {
            title = w->windowTitle();
            qobject_cast<QDialog *>(w)->reject();
        });
        main.command("Tool_mnu")->trigger();
        WindowRegistry::instance().remove(QStringLiteral("TCalendarExFrm"));
        QVERIFY(driver.failures().isEmpty());
        QCOMPARE(title, QStringLiteral("万年历"));
        // A count of 1 shows the calendar opened modally, not as an MDI child.
        QCOMPARE(main.openWindows().size(), 1);
    }

    // Three cases: the manual exists and the desktop opens it, giving no message; the file is
    // missing; or the desktop refuses, giving a message with the path and no recorded URL.
    void helpOpensTheInstalledManual_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("browser");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("message"); // %1: the manual's path
        QTest::newRow("installed") << true << true << true << QString();
        QTest::newRow("missing") << false << true << false << QStringLiteral("没有安装用户手册（找不到 %1）。");
        QTest::newRow("no browser") << true << false << false
                                    << QStringLiteral("找不到可以打开用户手册的浏览器。用户手册在 %1。");
    }

    void helpOpensTheInstalledManual()
    {
        QFETCH(bool, installed);
        QFETCH(bool, browser);
        QFETCH(bool, opened);
        QFETCH(QString, message);
        ShellFixture f;
        f.logIn();
        // The manual is expected at help/index.html under the client directory; opening it for
        // writing creates an empty file.
        const QString manual = f.paths.clientDir() + QStringLiteral("/help/index.html");
        if (installed) {
            QVERIFY(QDir().mkpath(f.paths.clientDir() + QStringLiteral("/help")));
            QFile file(manual);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        f.desktop.setOpensUrls(browser);
        MainWindow main(f);
        // Drops messages from construction so only those from the help command count.
        f.messages.clear();
        main.command("HelpBook_mnu")->trigger();
        QCOMPARE(f.desktop.openedUrls(), opened ? QList<QUrl>{QUrl::fromLocalFile(manual)} : QList<QUrl>{});
        if (message.isEmpty()) {
            QVERIFY(f.messages.shown().isEmpty());
        } else {
            // The path in the message uses native separators, while the opened URL comes from the
            // plain path.
            QCOMPARE(f.messages.texts(), QStringList{message.arg(QDir::toNativeSeparators(manual))});
            QCOMPARE(f.messages.last().title, QStringLiteral("系统帮助"));
        }
    }

    void homePageAndMailOpenWithTheDesktop()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        main.command("About_mnu")->trigger();
        QCOMPARE(f.desktop.openedUrls().size(), 1);
        QCOMPARE(f.desktop.openedUrls().at(0).scheme(), QStringLiteral("https"));
        // Group 3 is selected first, since lblMail belongs to that group of the navigation panel.
        main.navigation->groupButtons().at(3)->click();
        QTest::mouseClick(main.navigation->findChild<widgets::LinkLabel *>(QStringLiteral("lblMail")), Qt::LeftButton);
        QCOMPARE(f.desktop.openedUrls().last().scheme(), QStringLiteral("mailto"));
    }

    void aboutBoxClosesOnAClick()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        testing::ModalDriver driver;
        // The about box is the frmStart window, 400×300, showing the splash picture without the
        // start-up line; one click inside closes it.
        driver.next(QStringLiteral("frmStart"), [](QWidget *w) {
            QCOMPARE(w->size(), QSize(400, 300));
            // The splash picture with title and version, without the start-up line.
            const QImage shown = w->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().toImage();
            QCOMPARE(shown, splashPicture(QString()).toImage());
            QVERIFY(shown != splashPicture(QStringLiteral("正在启动……")).toImage());
            QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(200, 150));
        });
        main.command("mbAbout")->trigger();
        QVERIFY(driver.failures().isEmpty());
        // finished() confirms the scripted step actually ran, not just that none failed.
        QVERIFY(driver.finished());
    }

    // Renaming the open account set in "帐套管理" shows the new name in the status bar at once.
    void renamingTheOpenSetUpdatesTheStatusBar()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        auto *panel = main.window.findChild<QLabel *>(QStringLiteral("Panel1"));
        QCOMPARE(panel->text(), QStringLiteral("帐套：演示帐套"));
        testing::ModalDriver driver;
        // The rename is queued with a zero timer so it runs from the manager's own event loop
        // after this handler returns.
        driver.next(QStringLiteral("frmZTManager"), [](QWidget *w) {
            QAction *rename = w->findChild<QAction *>(QStringLiteral("actRename"));
            QTimer::singleShot(0, rename, &QAction::trigger);
        });
        driver.next(QStringLiteral("EditZTFrm"), [](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("AccountName"))->setText(QStringLiteral("新名字"));
            w->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        // The manager comes up again in the script after the edit dialog; the panel must already
        // show the new name while it is still open.
        driver.next(QStringLiteral("frmZTManager"), [panel](QWidget *w) {
            QCOMPARE(panel->text(), QStringLiteral("帐套：新名字"));
            w->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        });
        main.command("mnuAcount")->trigger();
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
        QVERIFY(driver.finished());
        QCOMPARE(client::appContext().AccountName, QStringLiteral("新名字"));
        QCOMPARE(panel->text(), QStringLiteral("帐套：新名字"));
    }

    // The first exit question is answered No and everything stays open; after Yes is queued,
    // closing hides the window and closes the database connection.
    void closeQueryAsksBeforeTheEnd()
    {
        ShellFixture f;
        f.logIn();
        MainWindow main(f);
        main.command("Exit_mnu")->trigger(); // answered No
        QCOMPARE(f.messages.last().text, QStringLiteral("确实要退出系统吗？"));
        QCOMPARE(f.messages.last().title, QStringLiteral("退出系统"));
        QCOMPARE(f.messages.last().icon, widgets::MessageIcon::Question);
        QVERIFY(main.window.isVisible());
        QVERIFY(f.connection.isOpen());
        f.messages.answer(MessageButton::Yes);
        main.window.close();
        QVERIFY(!main.window.isVisible());
        QVERIFY(!f.connection.isOpen());
    }

    // mnuBegin reads TableList.txt from the current directory, so the test switches to an empty
    // temporary directory and restores it afterwards.
    void initialiseEmptiesTheListedTables()
    {
        ShellFixture f;
        f.logIn();
        f.exec(QStringLiteral("insert into CK (ID, MC, XH) values (9, '库', 1)"));
        MainWindow main(f);
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(work.path());
        main.command("mnuBegin")->trigger();
        // With no list file, exactly one message is shown.
        QCOMPARE(f.messages.shown().size(), 1); // no TableList.txt: the error's own text
        QFile list(work.filePath(QStringLiteral("TableList.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        // Lines end in CRLF; the unknown table name adds no further message, and the CK row
        // inserted above is removed.
        list.write("NOSUCHTABLE\r\nCK\r\n");
        list.close();
        main.command("mnuBegin")->trigger();
        QDir::setCurrent(previous);
        QCOMPARE(f.messages.shown().size(), 1);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from CK")).toInt(), 0);
    }
};

QTEST_MAIN(ShellMainWindowTest)
#include "tst_shell_main_window.moc"
