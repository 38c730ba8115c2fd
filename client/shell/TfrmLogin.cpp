/*
 * Holds the login dialog. The constructor opens the account set on the connection and, only when
 * that succeeds, loads the user list for the code field's drop-down. formShow fills the code last
 * used on this computer, keyed by its name; confirm logs in and either counts a wrong code or
 * password, rejecting once either count passes four, or fills the application context and accepts.
 * A missing System folder marks the first run on this computer, whose setup runs before
 * acceptance, and formClose remembers the code only once that folder exists.
 */
#include "client/shell/TfrmLogin.h"

#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/data/TData.h"
#include "client/shell/DemoData.h"
#include "client/shell/Pictures.h"
#include "client/shell/Product.h"
#include "platform/core/ComputerName.h"
#include "platform/core/IniFile.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/Desktop.h"
#include "platform/widgets/LookupComboBox.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/PasswordEdit.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::shell {

using widgets::MessageIcon;

namespace {
// The key under this computer's section of the login ini file that holds the last code.
const QString LoginKey = QStringLiteral("uCode");

// The user list as the code field's drop-down shows it: code and name under their titles.
class UserListModel : public QIdentityProxyModel
{
public:
    explicit UserListModel(QObject *parent) : QIdentityProxyModel(parent) {}
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Column 0 is titled as the code and any other column as the name.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("用户代码") : QStringLiteral("用户名称");
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

QLabel *redHint(const QString &text)
{
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: red;"));
    return label;
}
} // namespace

TfrmLogin::TfrmLogin(client::TData &data, const client::ClientPaths &paths, QWidget *parent)
    : Form(parent)
    , m_data(data)
    , m_paths(paths)
    , m_users(new ClientDataSet(this))
    , m_code(new widgets::LookupComboBox)
    , m_password(new widgets::PasswordEdit)
    , m_ok(new QPushButton(QStringLiteral("确定(&O)")))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));

    auto *banner = new QLabel;
    banner->setObjectName(QStringLiteral("Image1"));
    banner->setPixmap(bannerPicture(QSize(340, 56), productTitle()));

    m_code->setObjectName(QStringLiteral("cmbUserCode"));
    m_code->setEditable(true);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setAutoDefault(false);
    m_ok->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(24, 12, 24, 0);
    grid->addWidget(new QLabel(QStringLiteral("用户代码:")), 0, 0);
    grid->addWidget(m_code, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("登录密码:")), 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->addWidget(redHint(QStringLiteral("初始密码为空")), 2, 1);
    grid->addWidget(redHint(QStringLiteral("直接确定即可")), 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(banner);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The width matches the banner picture; the height is what the layout needs.
    setFixedSize(340, sizeHint().height());

    // The code field's edits keep the OK button's state current.
    on(m_code, &QComboBox::editTextChanged, [this](const QString &) { updateOk(); });
    on(m_ok, &QPushButton::clicked, [this] { confirm(); });
    on(cancel, &QPushButton::clicked, [this] { reject(); });

    // m_opened is true only when connectAct returns 0; any other result leaves the code, password
    // and OK disabled.
    m_opened = m_data.connection().connectAct(client::appContext().AccountNo) == 0;
    if (m_opened) {
        // An error while loading the user list is handled by the guard, and the dialog is still
        // built.
        widgets::guard([this] { openUsers(); });
    } else {
        m_code->setEnabled(false);
        m_password->setEnabled(false);
        m_ok->setEnabled(false);
    }
}

// The user list as the server offers it before login: pAppUser's own query (code, name and
// group, ordered by code), whatever the data module's AppUser dataset asks for.
void TfrmLogin::openUsers()
{
    m_users->setDataService(&m_data.service());
    m_users->setProviderName(QStringLiteral("pAppUser"));
    m_users->open();
    auto *model = new widgets::DataSetModel(this);
    auto *source = new DataSource(this);
    source->setDataSet(m_users);
    model->setDataSource(source);
    // The drop-down shows code then name, and column 0, the code, is what the field takes.
    model->setColumnFields({QStringLiteral("uCode"), QStringLiteral("uName")});
    auto *titled = new UserListModel(this);
    titled->setSourceModel(model);
    m_code->setLookupModel(titled, 0);
}

void TfrmLogin::formShow()
{
    client::AppContext &context = client::appContext();
    // Set here because formClose uses it as the login ini section, and skips the write while it is
    // empty.
    context.MachineName = GetLocalComputerName();
    QString code = IniFile(m_paths.loginIniFile()).readString(context.MachineName, LoginKey);
    // No stored code, or an empty one, gives "SYS".
    if (code.isEmpty())
        code = QStringLiteral("SYS");
    m_code->setEditText(code);
    updateOk();
    // The code is filled in, so the focus goes to the password.
    m_password->setFocus();
}

// The first start on this computer, right after the first login (the server runs no
// statement before): the home page, the System folder, the demo data.
bool TfrmLogin::firstRun()
{
    widgets::desktop().openUrl(QUrl(productHomePage()));
    // The System folder is made before the demo data is imported.
    QDir().mkpath(m_paths.systemDir());
    if (!importDemoData(m_data, m_paths.demoFile())) {
        widgets::showMessage(QStringLiteral("加载演示数据失败！"));
        return false;
    }
    return true;
}

void TfrmLogin::updateOk()
{
    // A typed code alone is not enough: the account set must have opened too.
    m_ok->setEnabled(m_opened && !m_code->currentText().isEmpty());
}

void TfrmLogin::confirm()
{
    const QString title = QStringLiteral("系统登录");
    remote::LoginResult result;
    try {
        result = m_data.service().login(m_code->currentText(), m_password->text());
    } catch (const DataError &e) {
        // The server ends the connection after too many failures; nothing more can be tried.
        widgets::messageBox(QStringLiteral("登录失败：%1").arg(e.message()), title, MessageIcon::Error);
        // Rejecting ends start-up, since the connection is no longer usable.
        reject();
        return;
    }
    switch (result.outcome) {
    case remote::LoginResult::NoSuchUser:
        widgets::messageBox(QStringLiteral("无效的用户代码,请重新输入!"), title, MessageIcon::Error);
        ++m_wrongCodes;
        m_code->setFocus();
        break;
    case remote::LoginResult::WrongPassword:
        widgets::messageBox(QStringLiteral("无效的密码, 请重新输入!"), title, MessageIcon::Error);
        ++m_wrongPasswords;
        m_password->setFocus();
        break;
    case remote::LoginResult::LoggedIn: {
        const RowSet &user = result.user;
        auto value = [&](const char *column) {
            // Reads a column of the first row of the user result by its name.
            return user.rows.value(0).value(user.columnIndex(QString::fromLatin1(column)));
        };
        client::AppContext &context = client::appContext();
        context.UserId = value("ID").toInt();
        context.UserCode = value("uCode").toString();
        context.UserName = value("uName").toString();
        // The server never sends passwords: the change-password check uses the one typed.
        context.UserPassword = m_password->text();
        context.GroupName = value("gName").toString();
        // Without a System folder this is the first start here; if its setup fails the dialog
        // rejects despite the login.
        if (!QDir(m_paths.systemDir()).exists() && !firstRun())
            reject();
        else
            accept();
        return;
    }
    }
    // The two counts run separately: four wrong codes and four wrong passwords keep the dialog
    // open, and the fifth of either makes it reject.
    if (m_wrongCodes > 4 || m_wrongPasswords > 4)
        reject();
}

void TfrmLogin::formClose(int)
{
    const client::AppContext &context = client::appContext();
    // Before the first start is done the System folder must stay missing, so that the next
    // login still makes it.
    if (!context.MachineName.isEmpty() && QDir(m_paths.systemDir()).exists())
        IniFile(m_paths.loginIniFile()).writeString(context.MachineName, LoginKey, m_code->currentText());
    // The user list's dataset is closed on every close, accepted or not.
    m_users->close();
}

} // namespace lm::shell
