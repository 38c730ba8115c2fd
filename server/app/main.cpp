// LmServer: serves the account sets of one install root to LmClient over TCP, with a tray
// icon and the statement-log window, or without any window (--headless).

#include "platform/core/ChineseLocale.h"
#include "platform/remote/RemoteServer.h"
#include "schema/PostgresInstall.h"
#include "schema/SchemaBuilder.h"
#include "server/app/AdministratorPasswordDialog.h"
#include "server/app/ServerIdentity.h"
#include "server/app/ServerOptions.h"
#include "server/app/ServerTray.h"
#include "server/app/ServerWindow.h"
#include "server/app/SingleInstance.h"
#include "server/app/TerminationSignals.h"
#include "server/modules/AccountSetMessages.h"
#include "server/modules/AccountSetTransfers.h"
#include "server/modules/AdministratorPassword.h"
#include "server/modules/ServerContext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMessageBox>
#include <QSslSocket>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace lm;
using namespace lm::server;

namespace {

const QString AppTitle = QStringLiteral("岚木进销存服务器");
// How long a headless server's statements wait to go to standard output together.
constexpr int LogOutputMs = 50;

// No window: --headless, --set-admin-password, which only reads standard input, and
// --fingerprint, which only prints.
bool wantsHeadless(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        for (const char *option : {"headless", "set-admin-password", "fingerprint"}) {
            if ((argv[i][0] == '-' && std::strcmp(argv[i] + 1, option) == 0)
                || (std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i] + 2, option) == 0))
                return true;
        }
    }
    return false;
}

void report(bool headless, const QString &message)
{
    if (headless || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QTextStream(stderr) << "LmServer: " << message << Qt::endl;
        return;
    }
    QMessageBox::critical(nullptr, AppTitle, message);
}

// A root without an account directory gets a fresh installation: the template and the demo
// account set. Existing databases are never touched.
void prepareInstallRoot(const QString &root)
{
    if (QFile::exists(root + QStringLiteral("/Server/data/LmSys.mdb")))
        return;
    schema::createInstallRoot(root);
    QTextStream(stderr) << "LmServer: created a new install root in " << root << Qt::endl;
}

// The databases the books are kept in. On PostgreSQL the cluster gets what the installation
// needs on first start (client role, template, directory with the demo account set), and a
// template of an older schema is rebuilt; existing account sets are never touched.
std::unique_ptr<Databases> prepareDatabases(const ServerOptions &options)
{
    if (options.engine == ServerOptions::Engine::Sqlite) {
        auto databases = std::make_unique<SqliteDatabases>(options.root);
        databases->recoverInterruptedRemovals();
        return databases;
    }
    schema::createPostgresInstallation(options.postgresConnection, options.postgresDatabase);
    return std::make_unique<PostgresDatabases>(options.root, options.postgresConnection, options.postgresDatabase);
}

// A client's session holds a connection to its account set and, while it reads a large
// result or works on the directory, a second one: the server takes no more clients than the
// cluster has connections for, two each, so that no clerk meets a refusal of the cluster's
// half-way through the day.
int clientLimit(const ServerOptions &options, const Databases &databases)
{
    if (options.engine == ServerOptions::Engine::Sqlite)
        return options.maxConnections;
    const RowSet row = databases.openDirectory()->query(
        QStringLiteral("select cast(current_setting('max_connections') as integer)"
                       " - cast(current_setting('superuser_reserved_connections') as integer)"));
    const int cluster = row.rows.value(0).value(0).toInt();
    const int limit = qMax(1, qMin(options.maxConnections, cluster / 2));
    if (limit < options.maxConnections) {
        QTextStream(stderr) << "LmServer: "
                            << QStringLiteral("PostgreSQL 最多接受 %1 个连接，本服务器最多接受 %2 个客户端连接（每个连接最多用两个）")
                                   .arg(cluster)
                                   .arg(limit)
                            << Qt::endl;
    }
    return limit;
}

// One line of standard input without its line end, not echoed by a terminal. False at the
// end of the input.
bool readSecretLine(QString &line)
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    const bool quiet = terminal && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quiet) {
        termios noEcho = saved;
        noEcho.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &noEcho);
    }
    std::string text;
    const bool read = bool(std::getline(std::cin, text));
    if (quiet) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << std::endl;
    }
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    line = QString::fromStdString(text);
    return read;
}

// LmServer --set-admin-password: the password from standard input (asked twice on a
// terminal), stored in the install root's server settings.
int setAdministratorPassword(const QString &root)
{
    const bool terminal = isatty(STDIN_FILENO);
    QTextStream err(stderr);
    if (terminal)
        err << "新的服务器管理员密码（留空则清除）：" << Qt::flush;
    QString password;
    if (!readSecretLine(password)) {
        err << "LmServer: 标准输入中没有密码" << Qt::endl;
        return 2;
    }
    if (terminal) {
        err << "再输入一次：" << Qt::flush;
        QString again;
        if (!readSecretLine(again) || again != password) {
            err << "LmServer: 两次输入的密码不一致" << Qt::endl;
            return 1;
        }
    }
    AdministratorPassword administrator(AccountSetPaths(root).serverSettingsFile());
    administrator.set(password);
    QTextStream(stdout) << (password.isEmpty() ? "已清除服务器管理员密码" : "已设置服务器管理员密码") << "（"
                        << administrator.settingsFile() << "）" << Qt::endl;
    return 0;
}

enum class Making { OnFirstUse, Never };

// The certificate the server shows: the site's own when given, else the server's own, made
// on first use in its settings folder by the server holding the instance lock.
ServerIdentity serverIdentity(const ServerOptions &options, Making making)
{
    if (!QSslSocket::supportsSsl())
        throw DataError(QStringLiteral("无法提供加密连接：找不到 TLS 库（OpenSSL）"));
    if (!options.tlsCertificate.isEmpty())
        return siteServerIdentity(options.tlsCertificate, options.tlsKey);
    const QString folder = QFileInfo(AccountSetPaths(options.root).serverSettingsFile()).absolutePath();
    return making == Making::OnFirstUse ? ownServerIdentity(folder) : existingServerIdentity(folder);
}

QString fingerprintMessage(const ServerIdentity &identity)
{
    return QStringLiteral("服务器证书指纹（SHA-256）：%1").arg(identity.fingerprint);
}

int serve(const ServerOptions &options)
{
    ServerLimits limits;
    limits.statementTimeoutMs = options.statementTimeoutSeconds * 1000;
    ServerContext context(options.root, limits, prepareDatabases(options));
    const QString booksMessage = QStringLiteral("帐套数据库：") + context.databases().description();
    QTextStream(stderr) << "LmServer: " << booksMessage << Qt::endl;
    // What a server killed in the middle of a backup or a restore left behind.
    clearWorkFolder(context.paths());
    remote::ConnectionLimits connectionLimits;
    connectionLimits.maxConnections = clientLimit(options, context.databases());
    connectionLimits.longestCallMs = limits.statementTimeoutMs;
    remote::RemoteServer server([&context](const QString &peer) { return context.newSession(peer); }, connectionLimits);
    QString transportMessage = QStringLiteral("未加密：连接以明文传输（--no-tls）");
    QTextStream out(stdout);
    if (!options.noTls) {
        const ServerIdentity identity = serverIdentity(options, Making::OnFirstUse);
        server.setTls(identity.tls);
        transportMessage = fingerprintMessage(identity);
        if (identity.created)
            QTextStream(stderr) << "LmServer: 已生成服务器证书 " << QDir::toNativeSeparators(identity.certificateFile) << Qt::endl;
        out << "fingerprint " << identity.fingerprint << Qt::endl;
    }
    QTextStream(stderr) << "LmServer: " << transportMessage << Qt::endl;
    if (!server.listen(QHostAddress::Any, options.port)) {
        report(options.headless, QStringLiteral("无法在端口 %1 上提供服务：%2").arg(options.port).arg(server.errorString()));
        return 1;
    }
    out << "port " << server.serverPort() << Qt::endl;
    AdministratorPassword &administrator = context.administratorPassword();
    const bool noAdministrator = !administrator.isSet();
    if (noAdministrator)
        QTextStream(stderr) << "LmServer: " << AccountSetMessages::NoAdministratorPassword << Qt::endl;

    std::unique_ptr<TfrmMains> window;
    std::unique_ptr<ServerTray> tray;
    // Headless, the statements go to standard output in bursts, at most every LogOutputMs: a
    // save runs a dozen of them, and waking this thread for each one holds up the sessions'.
    const auto writeWaiting = [&out, &context] {
        for (const QString &entry : context.log().takeWaiting()) {
            if (!entry.isEmpty())
                out << entry << '\n';
        }
        out.flush();
    };
    QTimer logOutput;
    if (options.headless) {
        logOutput.setSingleShot(true);
        logOutput.setInterval(LogOutputMs);
        QObject::connect(&context.log(), &StatementLog::changesWaiting, &logOutput, qOverload<>(&QTimer::start));
        QObject::connect(&logOutput, &QTimer::timeout, writeWaiting);
    } else {
        QApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<TfrmMains>(context.log());
        // The application's title is what a taskbar shows for the minimised window; the
        // caption itself stays "Main".
        window->setWindowIconText(AppTitle);
        window->addOtherMessage(booksMessage);
        window->addOtherMessage(transportMessage);
        if (noAdministrator)
            window->addOtherMessage(AccountSetMessages::NoAdministratorPassword);
        QObject::connect(window.get(), &TfrmMains::administratorPasswordRequested, window.get(), [&window, &administrator] {
            AdministratorPasswordDialog dialog(administrator, window.get());
            if (dialog.exec() == QDialog::Accepted)
                window->addOtherMessage(administrator.isSet() ? QStringLiteral("已设置服务器管理员密码")
                                                              : AccountSetMessages::NoAdministratorPassword);
        });
        QObject::connect(window.get(), &TfrmMains::closed, QCoreApplication::instance(), &QCoreApplication::quit);
        tray = std::make_unique<ServerTray>();
        QObject::connect(tray.get(), &ServerTray::closeServerRequested, window.get(), &QWidget::close);
        QObject::connect(tray.get(), &ServerTray::windowRequested, window.get(), [&window] {
            window->showNormal();
            window->raise();
            window->activateWindow();
        });
        // Without a notification area the window is the only way to reach the server.
        if (!tray->show())
            window->showMinimized();
    }

    const int status = QCoreApplication::exec();
    // Calls in hand finish and their replies reach their clients; then every session ends.
    server.close();
    // The statements of those last calls reach standard output too.
    QCoreApplication::sendPostedEvents();
    writeWaiting();
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    // Output to a reader that has gone away must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    const bool headless = wantsHeadless(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("LmServer"));
    // Qt's own dialogs and buttons (the password dialog's 确定/取消) speak Chinese.
    installChineseLocale();
    // A request to end that arrives during start-up waits in the event loop like any other.
    TerminationSignals terminations;
    QObject::connect(&terminations, &TerminationSignals::terminationRequested, app.get(), &QCoreApplication::quit);

    ServerOptions options;
    QString error;
    if (!parseServerOptions(QCoreApplication::arguments(), QCoreApplication::applicationDirPath(), options, error)) {
        QTextStream(stderr) << "LmServer: " << error << "\n\n" << serverUsage();
        return 2;
    }
    if (options.help) {
        QTextStream(stdout) << serverUsage();
        return 0;
    }
    if (options.registrationOnly)
        return 0;
    if (options.setAdminPassword) {
        // Beside a running server, which it must not end: the server reads the file anew.
        try {
            return setAdministratorPassword(options.root);
        } catch (const DataError &e) {
            report(true, e.message());
            return 1;
        }
    }

    if (options.printFingerprint) {
        if (options.noTls) {
            report(true, QStringLiteral("--no-tls 时服务器没有证书"));
            return 2;
        }
        try {
            QTextStream(stdout) << serverIdentity(options, Making::Never).fingerprint << Qt::endl;
            return 0;
        } catch (const DataError &e) {
            report(true, e.message());
            return 1;
        }
    }

    // The root exists before its lock is named, so that it has one name however it is spelt.
    QDir().mkpath(options.root);
    SingleInstance instance(QCoreApplication::applicationFilePath(), options.root);
    if (!instance.claim(error)) {
        report(headless, error);
        return 1;
    }
    try {
        prepareInstallRoot(options.root);
        return serve(options);
    } catch (const DataError &e) {
        report(headless, e.message());
        return 1;
    }
}
