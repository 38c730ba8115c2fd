/*
 * Builds the fixed 673×448 navigation form: a banner, a left panel of four group buttons, and a
 * stacked widget with one page per group, overlaid by a title label that hides the page area's top
 * edge. Pages are added in the same order as the buttons, so button i always shows page i through
 * selectGroup. Each page item is tagged with NavigationItem and named after a main-window command,
 * and a click on it goes through run to TfrmMain::runCommand. Once everything exists, applyRights
 * walks the tagged widgets and disables the ones the user's group is not granted.
 */
#include "client/shell/TfrmMDIClient.h"

#include "client/data/AppContext.h"
#include "client/shell/MenuRights.h"
#include "client/shell/Pictures.h"
#include "client/shell/Product.h"
#include "client/shell/TfrmMain.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/FlatButton.h"
#include "platform/widgets/LinkLabel.h"

#include <QFrame>
#include <QLabel>
#include <QStackedWidget>
#include <QUrl>

namespace lm::shell {

namespace {
// Items that rights govern carry this property; their object name is the command's name.
const char *const NavigationItem = "navigationItem";

// Fill colour of every group button except the selected one.
const QColor NormalGroupColor(239, 244, 255);
// Appended to the selected button's caption and taken off again by trimmed() when another group is
// chosen.
const QString ThreeBlanks = QStringLiteral("   ");

constexpr int PageLeft = 120;
constexpr int PageTop = 72;
constexpr int TitleHeight = 30; // the title bar covers this much of the page area
// One item cell in the page grid, picture plus caption.
constexpr int ItemWidth = 118;
constexpr int ItemHeight = 92;
} // namespace

// The form has no parent here; TfrmMain places it in its MDI area as a subwindow.
TfrmMDIClient::TfrmMDIClient(TfrmMain *main, client::TData &data)
    : Form(nullptr)
    , m_main(main)
    , m_highlight(new QFrame(this))
    , m_titleBar(new QLabel(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("frmMDIClient"));
    setWindowTitle(QStringLiteral("业务导航"));
    setFixedSize(673, 448);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto *banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setPixmap(bannerPicture(QSize(673, 64), productTitle()));
    banner->setGeometry(0, 0, 673, 64);

    auto *side = new QFrame(this);
    side->setObjectName(QStringLiteral("pnlGroups"));
    // The side panel runs from below the banner to the bottom, 114 wide and 384 high, ending 6
    // pixels before the pages.
    side->setGeometry(0, 64, PageLeft - 6, 448 - 64);
    side->setStyleSheet(QStringLiteral("QFrame#pnlGroups { background-color: rgb(214, 226, 250); }"));

    m_highlight->setObjectName(QStringLiteral("Shape1"));
    m_highlight->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid rgb(60, 100, 180); }"));

    const QStringList captions = {QStringLiteral("基础资料"), QStringLiteral("财务管理"),
                                  QStringLiteral("系统管理"), QStringLiteral("联系信息")};
    const QStringList names = {QStringLiteral("BtnJczl"), QStringLiteral("BtnCwgl"),
                               QStringLiteral("BtnXtgl"), QStringLiteral("BtnLxxx")};
    // Buttons sit at y 88, 148, 208 and 268, and index i is the page index, so captions must stay
    // in the order the pages are added below.
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new widgets::FlatButton(captions.at(i), this);
        button->setObjectName(names.at(i));
        button->setGeometry(14, 88 + i * 60, NormalWidth, 36);
        button->setFocusPolicy(Qt::NoFocus);
        on(button, &QPushButton::clicked, [this, i] { selectGroup(i); });
        m_groups << button;
    }

    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // Pages start at (120, 72) and are 547 wide and 370 high, leaving a 6-pixel margin at the
    // right and bottom.
    m_pages->setGeometry(PageLeft, PageTop, 673 - PageLeft - 6, 448 - PageTop - 6);
    // The white title bar covers where the page tabs would be: only the buttons switch pages.
    m_titleBar->setObjectName(QStringLiteral("pnlTitle"));
    // Starts 4 pixels above the pages and is 2 pixels wider, so it covers the top border and tab
    // row.
    m_titleBar->setGeometry(m_pages->x(), m_pages->y() - 4, m_pages->width() + 2, TitleHeight);
    m_titleBar->setAutoFillBackground(true);
    m_titleBar->setPalette(p);
    m_titleBar->setStyleSheet(QStringLiteral("QLabel { color: rgb(40, 80, 150); font-weight: bold; padding-left: 8px;"
                                             " border-bottom: 1px solid rgb(180, 200, 235); }"));

    // Pages are added in button order: base data, finance, system, contact.
    QWidget *base = addPage();
    const QColor baseColor(70, 140, 90);
    addItem(base, 0, QStringLiteral("帐户资料"), QStringLiteral("mnuZh"), baseColor);
    addItem(base, 1, QStringLiteral("收入支出类别"), QStringLiteral("mnuSrzclb"), baseColor);
    addItem(base, 2, QStringLiteral("收付款方式"), QStringLiteral("mnuSfkfs"), baseColor);
    addItem(base, 3, QStringLiteral("部门资料"), QStringLiteral("mnuBm"), baseColor);
    addItem(base, 4, QStringLiteral("员工资料"), QStringLiteral("mnuYg"), baseColor);

    QWidget *finance = addPage();
    const QColor financeColor(200, 110, 40);
    addItem(finance, 0, QStringLiteral("费用开支"), QStringLiteral("mnuFykz"), financeColor);
    addItem(finance, 1, QStringLiteral("其它收入"), QStringLiteral("mnuQtsr"), financeColor);
    addItem(finance, 2, QStringLiteral("银行存取款"), QStringLiteral("mnuYhckqk"), financeColor);
    addReportLink(finance, 0, QStringLiteral("现金银行总帐"), QStringLiteral("mnuXjyhBb"));
    addReportLink(finance, 1, QStringLiteral("现金银行明细帐"), QStringLiteral("mnuBbSzLsz"));
    addReportLink(finance, 2, QStringLiteral("费用开支及其它收入汇总表"), QStringLiteral("mnuBbSzHz"));
    addReportLink(finance, 3, QStringLiteral("费用开支及其它收入明细表"), QStringLiteral("mnuBbSzMx"));

    QWidget *system = addPage();
    const QColor systemColor(60, 100, 180);
    addItem(system, 0, QStringLiteral("用户管理"), QStringLiteral("mnuUser"), systemColor);
    addItem(system, 1, QStringLiteral("更换密码"), QStringLiteral("mnuPassword"), systemColor);
    addItem(system, 2, QStringLiteral("备份数据"), QStringLiteral("mnuBackup"), systemColor);
    addItem(system, 3, QStringLiteral("恢复数据"), QStringLiteral("mnuRestore"), systemColor);
    addItem(system, 4, QStringLiteral("权限设置"), QStringLiteral("mnuPopedom"), systemColor);
    addItem(system, 5, QStringLiteral("帐套管理"), QStringLiteral("mnuAcount"), systemColor);
    addItem(system, 6, QStringLiteral("系统设置"), QStringLiteral("mnuSystemSet"), systemColor);

    buildContactPage(addPage());
    // m_titleBar is constructed before m_pages, so the stack would otherwise cover it.
    m_titleBar->raise();

    // The form opens on the finance group (index 1).
    selectGroup(1);
    // Must come last, because it only reaches items that already exist.
    applyRights(data);
}

QWidget *TfrmMDIClient::addPage()
{
    // Uses the form's white palette so the page paints a white background; addWidget reparents it
    // into the stack.
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    page->setPalette(palette());
    m_pages->addWidget(page);
    return page;
}

void TfrmMDIClient::addItem(QWidget *page, int position, const QString &caption, const QString &command,
                            const QColor &color)
{
    auto *item = new QWidget(page);
    item->setObjectName(command);
    item->setProperty(NavigationItem, true);
    // Four items per row. Position 5 gives x = 12 + 1·118 = 130 and y = 30 + 16 + 1·104 = 150;
    // position 0 gives (12, 46).
    item->setGeometry(12 + (position % 4) * ItemWidth, TitleHeight + 16 + (position / 4) * (ItemHeight + 12), ItemWidth,
                      ItemHeight);

    auto *picture = new widgets::LinkLabel(QString(), item);
    picture->setObjectName(QStringLiteral("img") + command);
    picture->setPixmap(itemPicture(caption, color));
    // Centres the 52-pixel picture in the 118-wide cell: (118 − 52) / 2 = 33.
    picture->setGeometry((ItemWidth - 52) / 2, 4, 52, 52);
    picture->setAlignment(Qt::AlignCenter);
    auto *label = new widgets::LinkLabel(caption, item);
    label->setObjectName(QStringLiteral("lbl") + command);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(0, 62, ItemWidth, 22);
    // Only the picture gets a click handler here; the caption label has none.
    on(picture, &widgets::LinkLabel::clicked, [this, command] { run(command); });
}

void TfrmMDIClient::addReportLink(QWidget *page, int row, const QString &caption, const QString &command)
{
    // Row 0 also adds the "财务报表" heading, so each page's report links must start at row 0. The
    // heading's y of 170 lies below a single row of items (46 to 138).
    if (row == 0) {
        auto *heading = new QLabel(QStringLiteral("财务报表"), page);
        heading->setGeometry(24, TitleHeight + 140, 300, 22);
        heading->setStyleSheet(QStringLiteral("QLabel { color: rgb(40, 80, 150); font-weight: bold; }"));
    }
    auto *link = new widgets::LinkLabel(QStringLiteral("· ") + caption, page);
    link->setObjectName(command);
    // The link itself carries the tag, so applyRights enables or disables the link directly.
    link->setProperty(NavigationItem, true);
    // Row r sits at y = 30 + 170 + 30r; row 3 gives 290.
    link->setGeometry(40, TitleHeight + 170 + row * 30, 300, 22);
    on(link, &widgets::LinkLabel::clicked, [this, command] { run(command); });
}

void TfrmMDIClient::buildContactPage(QWidget *page)
{
    auto *caption = new QLabel(QStringLiteral("联系信息"), page);
    caption->setObjectName(QStringLiteral("lblContact"));
    caption->setGeometry(24, TitleHeight + 16, 300, 24);
    caption->setStyleSheet(QStringLiteral("QLabel { color: rgb(40, 80, 150); font-weight: bold; font-size: 14px; }"));

    const struct { const char *name; QString text; QUrl url; } lines[] = {
        {"lblMail", QStringLiteral("电子邮件：") + contactMail(), QUrl(QStringLiteral("mailto:") + contactMail())},
        {"lblWeb", QStringLiteral("公司网站：") + productHomePage(), QUrl(productHomePage())},
        {"lblIm", QStringLiteral("在线咨询：") + contactIm(), QUrl(contactImLink())},
    };
    int row = 0;
    for (const auto &line : lines) {
        auto *link = new widgets::LinkLabel(line.text, page);
        link->setObjectName(QString::fromLatin1(line.name));
        // Tagged like command items, so for users who are not system users these links are enabled
        // only if their names (lblMail, lblWeb, lblIm) are in the granted set.
        link->setProperty(NavigationItem, true);
        link->setGeometry(40, TitleHeight + 56 + row++ * 30, 320, 22);
        // The lambda keeps its own copy of the URL, since the lines array ends with this function.
        const QUrl url = line.url;
        on(link, &widgets::LinkLabel::clicked, [url] { widgets::desktop().openUrl(url); });
    }
    // Not tagged, so rights never disable this picture.
    auto *picture = new widgets::LinkLabel(QString(), page);
    picture->setObjectName(QStringLiteral("imgContact"));
    picture->setPixmap(itemPicture(QStringLiteral("岚"), QColor(60, 100, 180), 96));
    picture->setGeometry(400, TitleHeight + 40, 100, 100);
    on(picture, &widgets::LinkLabel::clicked, [] { widgets::desktop().openUrl(QUrl(productHomePage())); });
}

void TfrmMDIClient::applyRights(client::TData &data)
{
    // A system user skips the rights query: the granted set stays empty and no item's enabled
    // state is touched, though colours are still set.
    const client::AppContext &context = client::appContext();
    const bool sys = context.isSysUser();
    const QSet<QString> granted = sys ? QSet<QString>() : grantedObjects(data, context.GroupName);
    // Searches recursively, so it reaches items on every page of the stack.
    for (QWidget *item : findChildren<QWidget *>()) {
        if (!item->property(NavigationItem).toBool())
            continue;
        // addItem's items are plain containers whose labels are children, whereas report and
        // contact links are labels themselves; both cases get the same colours.
        for (auto *label : item->findChildren<widgets::LinkLabel *>())
            label->setColors(Qt::black, Qt::red);
        if (auto *label = qobject_cast<widgets::LinkLabel *>(item))
            label->setColors(Qt::black, Qt::red);
        if (!sys)
            item->setEnabled(granted.contains(item->objectName()));
    }
}

// index must be a valid button index (0 to 3); QList::at is not range-checked for callers.
void TfrmMDIClient::selectGroup(int index)
{
    for (int i = 0; i < m_groups.size(); ++i) {
        widgets::FlatButton *button = m_groups.at(i);
        if (i == index) {
            button->setColor(Qt::white);
            button->resize(SelectedWidth, button->height());
            if (!button->text().contains(ThreeBlanks))
                button->setText(button->text() + ThreeBlanks);
            // Draws the frame 4 pixels around the widened button. For button 1 at (14, 148) with
            // size 107×36, the frame is at (10, 144) with size 113×43.
            m_highlight->setGeometry(button->x() - 4, button->y() - 4, button->width() + 6, button->height() + 7);
        } else {
            button->setColor(NormalGroupColor);
            button->resize(NormalWidth, button->height());
            button->setText(button->text().trimmed());
        }
    }
    // The frame goes above its siblings and the chosen button above the frame, so the frame shows
    // only as a border around the button.
    m_highlight->raise();
    m_groups.at(index)->raise();
    // trimmed() drops the blanks that were added to the selected caption.
    m_titleBar->setText(m_groups.at(index)->text().trimmed());
    m_pages->setCurrentIndex(index);
}

int TfrmMDIClient::currentGroup() const
{
    // Equals the last index given to selectGroup, because only that method changes the page.
    return m_pages->currentIndex();
}

bool TfrmMDIClient::formCloseQuery()
{
    // The panel never agrees to close; TfrmMain::closeQuery skips it when it asks the child
    // windows.
    return false;
}

void TfrmMDIClient::run(const QString &command)
{
    // The panel's "更换密码" runs the menu's change-password command.
    m_main->runCommand(command == QLatin1String("mnuPassword") ? QStringLiteral("Password_mnu") : command);
}

} // namespace lm::shell
