/*
 * Main MDI frame: the constructor creates the rights holder, builds the menu bar from a static
 * table and a four-panel status bar, fills the screen, and records the space child windows may
 * use. Menu entries either open a registered window class as an MDI child or modal dialog, or run
 * a handler wired up by action name; runCommand lets other forms trigger them by the same names.
 * For users who are not system users, restricted actions are disabled from the group's granted
 * set, and refusedByRights checks again whenever a window class is opened. Closing asks each child
 * window, then the user, then closes the data connection; the destructor releases the rights
 * holder.
 */
#include "client/shell/TfrmMain.h"

#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Shell.h"
#include "client/data/sql/Tables.h"
#include "client/data/ui/DataUiFunctions.h"
#include "client/security/rights/TGlobal.h"
#include "client/shell/AccountSetBackup.h"
#include "client/shell/MenuRights.h"
#include "client/shell/Product.h"
#include "client/shell/TextFile.h"
#include "client/shell/TfrmMDIClient.h"
#include "client/shell/TfrmStart.h"
#include "client/shell/TfrmZTManager.h"
#include "platform/core/Clock.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/MdiTools.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>

#include <memory>

namespace lm::shell {

using widgets::WindowRegistry;

namespace {

// Child opens an MDI subwindow, Modal runs a dialog, and Command gets its handler by name in
// buildMenus.
enum class Kind { Separator, Child, Modal, Command };

// Empty-string defaults make text() return empty strings, so separators have no name and entries
// without a window class get no windowClass property.
struct Entry
{
    Kind kind;
    const char *name = "";
    const char *caption = "";
    const char *target = ""; // class of the window a Child or Modal entry opens
    // A hidden entry still creates its action, which command() can find and runCommand can trigger
    // while it is enabled.
    bool hidden = false;
};

struct Menu
{
    const char *name;
    const char *title;
    QList<Entry> entries;
};

// The main menu, in its order. Top-level menus carry no "mnu" name: rights never hide them.
const QList<Menu> &mainMenu()
{
    // Built once, on the first call.
    static const QList<Menu> menu = {
        {"FileMenu", "文件", {
            {Kind::Command, "mnuBackup", "备份数据"},
            {Kind::Command, "mnuRestore", "恢复数据"},
            {Kind::Separator},
            {Kind::Child, "mnuUser", "用户管理", "TfrmSysUser"},
            {Kind::Modal, "Password_mnu", "更换密码", "TfrmSysPassword"},
            {Kind::Child, "mnuPopedom", "权限设置", "TfrmPopedom"},
            {Kind::Separator},
            {Kind::Command, "mnuAcount", "帐套管理"},
            {Kind::Modal, "mnuSystemSet", "系统设置", "TSystemSetFrm"},
            {Kind::Separator},
            {Kind::Command, "Exit_mnu", "退出系统"},
        }},
        {"BaseDataMenu", "基础资料", {
            {Kind::Child, "mnuBm", "部门资料", "TDepartFrm"},
            {Kind::Child, "mnuYg", "人员资料", "TfrmEemployee"},
            {Kind::Separator},
            {Kind::Child, "mnuSrzclb", "收入支出类别", "TfrmArapZcLb"},
            {Kind::Child, "mnuSfkfs", "收付款方式", "TfrmArapType"},
            {Kind::Child, "mnuZh", "帐户资料", "TfrmArapZh"},
        }},
        {"FinanceMenu", "财务管理", {
            {Kind::Child, "mnuFykz", "费用开支单", "TfrmArapFykzWork"},
            {Kind::Child, "mnuYhckqk", "银行存取款单", "TfrmArapYhck"},
            {Kind::Child, "mnuQtsr", "其它收入单", "TfrmArapQtsrWork"},
            {Kind::Separator},
            {Kind::Child, "mnuXjyhBb", "现金银行总帐表", "TFrmRptXjyhHZ"},
            {Kind::Child, "mnuBbSzLsz", "现金银行明细帐", "TFrmRptSzLsz"},
            {Kind::Child, "mnuBbSzHz", "费用开支及其它收入汇总表", "TFrmRptSzHZ"},
            {Kind::Child, "mnuBbSzMx", "费用开支及其它收入明细表", "TFrmRptSzMx"},
        }},
        {"WindowMenu", "窗口", {
            {Kind::Command, "Cascade_mnu", "层叠"},
            {Kind::Command, "Horizontally_mnu", "平铺"},
            {Kind::Separator},
            {Kind::Command, "MinAll_mnu", "全部最小"},
            {Kind::Command, "CloseAll_mnu", "全部关闭"},
        }},
        {"ToolMenu", "工具", {
            {Kind::Modal, "Tool_mnu", "万年历", "TCalendarExFrm"},
            {Kind::Separator, "", "", "", true},
            {Kind::Child, "mnuLog", "系统日志", "TfrmLog", true},
        }},
        {"HelpMenu", "帮助", {
            {Kind::Command, "HelpBook_mnu", "系统帮助"},
            {Kind::Separator},
            {Kind::Command, "About_mnu", "访问主页"},
            {Kind::Separator},
            {Kind::Command, "mbAbout", "关于"},
        }},
    };
    return menu;
}

// The window class a menu entry opens, kept on its command so that opening the class by name
// obeys the same right as the entry.
const char *const WindowClassProperty = "windowClass";

// The table's captions are UTF-8 literals.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

TfrmMain::TfrmMain(client::TData &data, const client::ClientPaths &paths, QWidget *parent)
    : QMainWindow(parent)
    , m_data(data)
    , m_paths(paths)
    , m_mdi(new QMdiArea(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setCentralWidget(m_mdi);
    m_mdi->setObjectName(QStringLiteral("ClientArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The image is looked for in the current directory; the filter is installed only after a
    // successful load, so eventFilter always scales a valid picture.
    if (QFileInfo::exists(QStringLiteral("client.jpg")) && m_background.load(QStringLiteral("client.jpg")))
        m_mdi->viewport()->installEventFilter(this);

    // The rights holder must exist before applyMenuRights and refusedByRights use the granted
    // names.
    createRights();
    buildMenus();
    buildStatusBar();

    // The child-window budget comes from the frame as it opens: maximised on the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    // Forces the layout so m_mdi has its real size before it is read below.
    layout()->activate();
    client::AppContext &context = client::appContext();
    // For example, a 1600×800 client area gives ChildHeight 750 and ChildWidth 1580.
    context.ChildHeight = m_mdi->height() - 50;
    context.ChildWidth = m_mdi->width() - 20;

    setWindowTitle(productTitle() + productVersion());
    // Runs after buildMenus so that every action, including mnuBegin, exists to be disabled.
    applyMenuRights();
}

TfrmMain::~TfrmMain()
{
    // Releases the holder created in createRights.
    rights::TGlobal::instance().destroyRights();
}

void TfrmMain::createRights()
{
    const client::AppContext &context = client::appContext();
    rights::TSystemFunctionRight &holder = rights::TGlobal::instance().createRights(m_data);
    // A non-empty result is shown to the user after the lists are updated.
    const QString cycle = holder.ComputeScope(context.UserCode, context.GroupName);
    if (!context.isSysUser()) {
        // The shared warehouse and department lists show only what the group's scope holds.
        const QList<QPair<QString, QString>> lists = {{QStringLiteral("Ck"), holder.WarehouseQuery},
                                                      {QStringLiteral("Bm"), holder.DeptQuery}};
        for (const auto &[name, query] : lists) {
            ClientDataSet &list = m_data.dataSet(name);
            list.setCommandText(query);
            // Open lists are reopened so they fetch with the new command text; closed ones use it
            // the next time they open.
            if (list.isActive()) {
                list.close();
                list.open();
            }
        }
    }
    if (!cycle.isEmpty())
        widgets::showMessage(cycle);
}

void TfrmMain::buildMenus()
{
    for (const Menu &menu : mainMenu()) {
        QMenu *m = menuBar()->addMenu(text(menu.title));
        m->setObjectName(text(menu.name));
        for (const Entry &entry : menu.entries) {
            // Separators also get the entry's name, which is empty, and command() refuses empty
            // names, so they can never be looked up.
            QAction *action = entry.kind == Kind::Separator ? m->addSeparator() : m->addAction(text(entry.caption));
            action->setObjectName(text(entry.name));
            action->setVisible(!entry.hidden);
            const QString target = text(entry.target);
            // Stored so refusedByRights can find every entry that opens a given class.
            if (!target.isEmpty())
                action->setProperty(WindowClassProperty, target);
            if (entry.kind == Kind::Child)
                connect(action, &QAction::triggered, this, widgets::guarded([this, target] { openChild(target); }));
            else if (entry.kind == Kind::Modal)
                connect(action, &QAction::triggered, this, widgets::guarded([this, target] { openModal(target); }));
        }
    }
    // Commands the shell carries out itself.
    auto command = [this](const char *name, auto handler) {
        // this-> selects the member function, since the local lambda named command cannot refer to
        // itself. Every name passed here must exist in mainMenu, because command() returns null
        // for unknown names and the connect would have no sender.
        connect(this->command(text(name)), &QAction::triggered, this, widgets::guarded(handler));
    };
    command("mnuBackup", [this] { backupAccountSet(m_data.connection(), m_paths, this); });
    command("mnuRestore", [this] { restoreAccountSet(m_data.connection(), m_paths, this); });
    command("mnuAcount", [this] {
        std::unique_ptr<TfrmZTManager> dialog;
        {
            widgets::WaitCursor wait;
            dialog = std::make_unique<TfrmZTManager>(m_data.connection(), this);
        }
        connect(dialog.get(), &AccountSetDialog::accountSetRenamed, this, [this](const QString &code, const QString &name) {
            client::AppContext &context = client::appContext();
            // Only a rename of the account set in use updates the context and status bar.
            if (code != context.AccountNo)
                return;
            context.AccountName = name;
            // Panel1 is the first status panel, the account-set one built in buildStatusBar.
            if (auto *panel = findChild<QLabel *>(QStringLiteral("Panel1")))
                panel->setText(QStringLiteral("帐套：") + name);
        });
        dialog->exec();
    });
    command("Exit_mnu", [this] { close(); });
    // The navigation subwindow, found by its title, is passed to each window tool; it is null if
    // no panel was created.
    command("Cascade_mnu", [this] { widgets::mdi::cascade(m_mdi, navigationWindow()); });
    command("Horizontally_mnu", [this] { widgets::mdi::tileHorizontally(m_mdi, navigationWindow()); });
    command("MinAll_mnu", [this] { widgets::mdi::minimizeAll(m_mdi, navigationWindow()); });
    command("CloseAll_mnu", [this] { widgets::mdi::closeAll(m_mdi, navigationWindow()); });
    command("HelpBook_mnu", [this] { openHelp(); });
    command("About_mnu", [this] { openHomePage(); });
    command("mbAbout", [this] { TfrmStart::showAbout(this); });

    // "初始化" has a menu entry that is never shown.
    auto *begin = new QAction(QStringLiteral("初始化"), this);
    begin->setObjectName(QStringLiteral("mnuBegin"));
    begin->setVisible(false);
    // Added to the window so command() and applyMenuRights find it like the menu actions.
    addAction(begin);
    connect(begin, &QAction::triggered, this, widgets::guarded([this] { initialise(); }));
}

void TfrmMain::buildStatusBar()
{
    const client::AppContext &context = client::appContext();
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    const QList<QPair<int, QString>> panels = {
        {180, QStringLiteral("帐套：") + context.AccountName},
        {120, QStringLiteral("操作员：") + context.UserName},
        {110, QStringLiteral("时间：") + Clock::today().toString(QStringLiteral("yyyy-MM-dd"))},
        {50, productVersion()},
    };
    // Panels are named Panel1 to Panel4 in list order. Their texts, including the date, are set
    // once here and never refreshed.
    int n = 0;
    for (const auto &[width, caption] : panels) {
        auto *panel = new QLabel(caption);
        panel->setObjectName(QStringLiteral("Panel%1").arg(++n));
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(panel);
    }
}

void TfrmMain::applyMenuRights()
{
    const client::AppContext &context = client::appContext();
    // System users keep every action enabled, and m_granted stays empty; refusedByRights tests
    // isSysUser before it reads m_granted.
    if (context.isSysUser())
        return;
    m_granted = grantedObjects(m_data, context.GroupName);
    for (QAction *action : findChildren<QAction *>()) {
        // Only restricted names are touched; other actions keep their state.
        if (isRestrictedEntry(action->objectName()))
            action->setEnabled(m_granted.contains(action->objectName()));
    }
}

TfrmMDIClient *TfrmMain::createNavigationPanel()
{
    // The caller creates the panel; closeQuery compares child forms against m_navigation.
    m_navigation = new TfrmMDIClient(this, m_data);
    QMdiSubWindow *window = m_mdi->addSubWindow(m_navigation, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // With no system menu and only a title hint, the panel has no close, minimise or maximise
    // buttons.
    window->setSystemMenu(nullptr);
    window->setOption(QMdiSubWindow::RubberBandMove, false);
    window->show();
    return m_navigation;
}

QMdiSubWindow *TfrmMain::navigationWindow() const
{
    for (QMdiSubWindow *window : m_mdi->subWindowList()) {
        // Matched by the window title that TfrmMDIClient sets, so the two strings must stay equal.
        if (window->widget() && window->widget()->windowTitle() == QStringLiteral("业务导航"))
            return window;
    }
    return nullptr;
}

QAction *TfrmMain::command(const QString &name) const
{
    // An empty name is refused so it cannot match an unnamed action or separator.
    if (name.isEmpty())
        return nullptr;
    return findChild<QAction *>(name);
}

void TfrmMain::runCommand(const QString &name)
{
    QAction *action = command(name);
    // Unknown or disabled commands do nothing and show no message.
    if (action && action->isEnabled())
        action->trigger();
}

bool TfrmMain::refusedByRights(const QString &className)
{
    // Opening a class is refused only when at least one restricted action carries that class and
    // none of those actions is granted. One granted entry is enough. A class that no restricted
    // action carries is always allowed.
    if (client::appContext().isSysUser())
        return false;
    bool governed = false;
    for (QAction *action : findChildren<QAction *>()) {
        if (action->property(WindowClassProperty).toString() != className || !isRestrictedEntry(action->objectName()))
            continue;
        if (m_granted.contains(action->objectName()))
            return false;
        governed = true;
    }
    if (governed)
        widgets::showMessage(QStringLiteral("您没有使用此功能的权限！"));
    return governed;
}

void TfrmMain::openChild(const QString &className)
{
    if (refusedByRights(className))
        return;
    WindowRegistry &registry = WindowRegistry::instance();
    // A window that is already open is brought forward, restored if minimised, and not created a
    // second time.
    if (QMdiSubWindow *open = widgets::mdi::findChild(m_mdi, WindowRegistry::windowName(className))) {
        if (open->isMinimized())
            open->showNormal();
        m_mdi->setActiveSubWindow(open);
        open->raise();
        return;
    }
    if (!registry.contains(className)) {
        notAvailable();
        return;
    }
    // MaxChildren caps the number of open subwindows; the request is refused with a message once
    // the cap is reached.
    if (widgets::mdi::childCount(m_mdi) >= MaxChildren) {
        widgets::showMessage(QStringLiteral("打开太多的窗体，请关掉不必要的窗体！"));
        return;
    }
    QWidget *window = registry.create(className);
    if (!window)
        return;
    QMdiSubWindow *child = m_mdi->addSubWindow(window, Qt::SubWindow | Qt::WindowSystemMenuHint
                                                          | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                                                          | Qt::WindowTitleHint);
    // Closing the frame deletes both the frame and the form inside it.
    child->setAttribute(Qt::WA_DeleteOnClose);
    // A form that closes itself (OK, Cancel, "退出") takes its frame with it.
    if (auto *dialog = qobject_cast<QDialog *>(window))
        connect(dialog, &QDialog::finished, child, &QMdiSubWindow::close);
    child->show();
}

bool TfrmMain::openModal(const QString &className)
{
    if (refusedByRights(className))
        return false;
    WindowRegistry &registry = WindowRegistry::instance();
    if (!registry.contains(className)) {
        notAvailable();
        return false;
    }
    // The window is owned here and destroyed when openModal returns, whatever the dialog's result.
    std::unique_ptr<QWidget> window;
    {
        widgets::WaitCursor wait;
        window.reset(registry.create(className, this));
    }
    auto *dialog = qobject_cast<QDialog *>(window.get());
    // A registered class that is not a QDialog is created, then destroyed without being shown.
    if (!dialog)
        return false;
    // True only when the dialog was accepted.
    return dialog->exec() == QDialog::Accepted;
}

void TfrmMain::notAvailable()
{
    client::ShowNotYetAvailable();
}

void TfrmMain::computeDefaults()
{
    client::AppContext &context = client::appContext();
    // toInt() yields 0 when the query gives no number.
    context.DefaultWarehouseId = client::QueryScalar(m_data, client::sql::defaultWarehouse()).toInt();
    context.DefaultPriceGradeId = client::QueryScalar(m_data, client::sql::defaultPriceGrade()).toInt();
}

// "初始化": empties the tables listed in TableList.txt, without asking and without a message.
void TfrmMain::initialise()
{
    // Each non-blank line, trimmed, is taken as a table name and emptied with one delete-all-rows
    // command.
    for (const QString &table : readTextLines(QStringLiteral("TableList.txt"))) {
        if (!table.trimmed().isEmpty())
            client::ExecSqlCommand(m_data, client::sql::deleteAllRows(table.trimmed()));
    }
}

// "系统帮助": the user manual, HTML installed beside the client, in the desktop's browser.
void TfrmMain::openHelp()
{
    // The native-separator form is used only in messages; the existence check and the URL use the
    // path as given.
    const QString file = QDir::toNativeSeparators(m_paths.helpFile());
    if (!QFileInfo::exists(m_paths.helpFile())) {
        widgets::messageBox(QStringLiteral("没有安装用户手册（找不到 %1）。").arg(file), QStringLiteral("系统帮助"),
                            widgets::MessageIcon::Information);
        return;
    }
    if (!widgets::desktop().openUrl(QUrl::fromLocalFile(m_paths.helpFile())))
        widgets::messageBox(QStringLiteral("找不到可以打开用户手册的浏览器。用户手册在 %1。").arg(file),
                            QStringLiteral("系统帮助"), widgets::MessageIcon::Information);
}

void TfrmMain::openHomePage()
{
    widgets::desktop().openUrl(QUrl(productHomePage()));
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shown makes the defaults load only on the first show; later shows, such as a restore from
    // minimised, skip it.
    if (!m_shown) {
        m_shown = true;
        widgets::guard([this] { computeDefaults(); });
    }
}

bool TfrmMain::closeQuery()
{
    // Every child window is asked first, as an MDI frame does; one that refuses keeps the program.
    for (QMdiSubWindow *window : m_mdi->subWindowList()) {
        auto *form = qobject_cast<widgets::Form *>(window->widget());
        // The navigation panel is skipped because it always refuses to close.
        if (form && form != m_navigation && !form->canClose())
            return false;
    }
    return widgets::messageBox(QStringLiteral("确实要退出系统吗？"), QStringLiteral("退出系统"),
                               widgets::MessageIcon::Question,
                               widgets::MessageButton::Yes | widgets::MessageButton::No)
           == widgets::MessageButton::Yes;
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Once a close has been confirmed, a later close is accepted without asking again.
    if (m_closing) {
        event->accept();
        return;
    }
    bool quit = false;
    widgets::guard([&] { quit = closeQuery(); });
    if (!quit) {
        event->ignore();
        return;
    }
    m_closing = true;
    // The connection is closed before the window accepts the close.
    m_data.connection().close();
    event->accept();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Rescales the background to the viewport on every resize, ignoring the aspect ratio. The
    // event then still goes to the base class, so the resize is handled as usual.
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize)
        m_mdi->setBackground(QBrush(m_background.scaled(m_mdi->viewport()->size(), Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation)));
    return QMainWindow::eventFilter(watched, event);
}

} // namespace lm::shell
