/*
 * Gives each test its own copy of an install root that is built only once per process. A server
 * context runs over that copy in the same process, and the client connection gets its sessions
 * straight from that context rather than over a socket. Helper sessions run alongside: one with no
 * account set open, and one logged in as SYS on a chosen set for running SQL. logIn fills
 * AppContext as the login dialog would. The destructor detaches the data module and closes every
 * session before the server context member is destroyed.
 */
#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "schema/SchemaBuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

using namespace lm;

namespace {

// Building the databases takes a moment; every fixture copies one built root instead.
QString builtRoot()
{
    // Being static, the built root lasts until the process ends and is shared by every fixture;
    // later calls skip the build.
    static QTemporaryDir dir;
    static bool built = false;
    if (!built) {
        schema::createInstallRoot(dir.path());
        built = true;
    }
    return dir.path();
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keeps the relative part: for from "/t/a" and path "/t/a/System/x.db", mid yields
        // "/System/x.db", which is appended to the target root.
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

} // namespace

ShellFixture::ShellFixture()
    : connection([this](const QString &, quint16) { return m_server->newSession(); })
{
    copyTree(builtRoot(), m_dir.path());
    paths = client::ClientPaths(m_dir.path());
    client::setClientPaths(paths);
    m_books = std::make_unique<testing::TestBooks>(m_dir.path());
    m_server = std::make_unique<server::ServerContext>(m_dir.path(), server::ServerLimits{}, m_books->databases());
    // AppContext is process-wide, so each fixture starts from a fresh one.
    client::appContext() = client::AppContext();
    client::setData(&data);
}

ShellFixture::~ShellFixture()
{
    // The data module is detached first; then the connection and the helper sessions are released
    // while the server context they came from still exists.
    client::setData(nullptr);
    connection.close();
    m_admin.reset();
    m_directory.reset();
}

remote::ServedSession &ShellFixture::directory()
{
    if (!m_directory)
        m_directory = m_server->newSession();
    return *m_directory;
}

remote::DataService &ShellFixture::admin(const QString &accountNo)
{
    // The session is reused while the same account set is asked for; a different set replaces it
    // with a new session that opens that set and logs in as SYS.
    if (!m_admin || m_adminAccount != accountNo) {
        m_admin = m_server->newSession();
        // Of the four arguments, only the second, the account number, is filled.
        m_admin->data().call(remote::Module::Datas, QStringLiteral("ConnectAct"), {QString(), accountNo, QString(), QString()});
        if (m_admin->data().login(QStringLiteral("SYS"), QString()).outcome != remote::LoginResult::LoggedIn)
            qFatal("SYS cannot log in with an empty password");
        m_adminAccount = accountNo;
    }
    return m_admin->data();
}

void ShellFixture::exec(const QString &sql, const QString &accountNo)
{
    admin(accountNo).execute({remote::Module::Datas, QStringLiteral("pTmp"), sql});
}

QVariant ShellFixture::scalar(const QString &sql, const QString &accountNo)
{
    const RowSet all = rows(sql, accountNo);
    // An empty result gives a null QVariant rather than zero.
    return all.rows.isEmpty() ? QVariant() : all.rows.first().value(0);
}

RowSet ShellFixture::rows(const QString &sql, const QString &accountNo)
{
    return remote::fetchAll(admin(accountNo), {remote::Module::Datas, QStringLiteral("pTmp"), sql});
}

void ShellFixture::markFirstRunDone()
{
    QDir().mkpath(paths.systemDir());
    QFile::remove(paths.demoFile());
}

void ShellFixture::logIn(const QString &userCode, const QString &accountNo)
{
    client::AppContext &context = client::appContext();
    context.AccountNo = accountNo;
    // The name comes from the directory session's list of sets; if no code matches, AccountName
    // keeps whatever value it had before.
    for (const remote::AccountSetInfo &set : directory().accountSets().listAccountSets()) {
        if (set.code == accountNo)
            context.AccountName = set.name;
    }
    connection.open();
    // Any non-zero result counts as failure and ends the test process.
    if (connection.connectAct(accountNo) != 0)
        qFatal("ConnectAct failed");
    const remote::LoginResult login = data.service().login(userCode, QString());
    if (login.outcome != remote::LoginResult::LoggedIn)
        qFatal("the user cannot log in with an empty password");
    auto value = [&](const char *column) {
        // Reads a named column of the first row of the returned user data.
        return login.user.rows.value(0).value(login.user.columnIndex(QString::fromLatin1(column)));
    };
    context.UserId = value("ID").toInt();
    context.UserCode = value("uCode").toString();
    context.UserName = value("uName").toString();
    // Left empty, matching the empty password used for the login above.
    context.UserPassword = QString();
    context.GroupName = value("gName").toString();
}
