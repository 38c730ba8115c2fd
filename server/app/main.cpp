// LmServer: serves the account sets of one install root to LmClient over TCP, with a tray
// icon and the statement-log window, or without any window (--headless).

#include "platform/remote/RemoteServer.h"
#include "schema/SchemaBuilder.h"
#include "server/app/ServerOptions.h"
#include "server/app/ServerTray.h"
#include "server/app/ServerWindow.h"
#include "server/app/SingleInstance.h"
#include "server/app/TerminationSignals.h"
#include "server/modules/ServerContext.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>

#include <csignal>
#include <cstring>
#include <memory>

using namespace lm;
using namespace lm::server;

namespace {

const QString AppTitle = QStringLiteral("岚木进销存服务器");

bool wantsHeadless(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "-headless") == 0)
            return true;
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

int serve(const ServerOptions &options)
{
    ServerContext context(options.root);
    remote::RemoteServer server([&context] { return context.newSession(); });
    if (!server.listen(QHostAddress::Any, options.port)) {
        report(options.headless, QStringLiteral("无法在端口 %1 上提供服务：%2").arg(options.port).arg(server.errorString()));
        return 1;
    }
    QTextStream out(stdout);
    out << "port " << server.serverPort() << Qt::endl;

    std::unique_ptr<TfrmMains> window;
    std::unique_ptr<ServerTray> tray;
    if (options.headless) {
        // A save runs a dozen statements: their lines go out together before the server
        // waits again, rather than one write each.
        QObject::connect(&context.log(), &StatementLog::entryAdded, QCoreApplication::instance(),
                         [&out](const QString &entry) {
                             if (!entry.isEmpty())
                                 out << entry << '\n';
                         });
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                         QCoreApplication::instance(), [&out] { out.flush(); });
    } else {
        QApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<TfrmMains>(context.log());
        // The application's title is what a taskbar shows for the minimised window; the
        // caption itself stays "Main".
        window->setWindowIconText(AppTitle);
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
    // Replies already written reach their clients; then every session ends.
    server.close();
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

    SingleInstance instance(QCoreApplication::applicationFilePath());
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
