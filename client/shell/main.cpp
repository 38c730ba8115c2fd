/*
 * Prepares the client process and hands control to start-up. Locale, style, fonts and icon come
 * first, then the command line, the install paths, the window registry, and a connection that asks
 * before trusting a server it has not seen. StartUp::run shows the splash and the start-up dialogs
 * and returns the main window, or nothing when start-up stops. Only when a window comes back does
 * the event loop run, and the returned pointer owns that window until exec ends.
 */
#include "client/basedata/accounts/AccountsWindows.h"
#include "client/basedata/framework/BaseDataWindows.h"
#include "client/basedata/items/TfrmSelectItem.h"
#include "client/basedata/partners/PartnerWindows.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/documents/cash/CashDocumentWindows.h"
#include "client/documents/inventory/InventoryDocumentWindows.h"
#include "client/documents/purchase/PurchaseDocumentWindows.h"
#include "client/documents/sales/SalesDocumentWindows.h"
#include "client/reports/lists/DocumentListWindows.h"
#include "client/reports/rpt/ReportWindows.h"
#include "client/security/SecurityWindows.h"
#include "client/shell/Pictures.h"
#include "client/shell/ServerTrustPrompt.h"
#include "client/shell/ShellStyle.h"
#include "client/shell/StartUp.h"
#include "client/shell/TSystemSetFrm.h"
#include "client/shell/TfrmMain.h"
#include "client/tools/CalendarExFrm.h"
#include "platform/core/ChineseLocale.h"
#include "platform/widgets/ChineseFonts.h"
#include "platform/widgets/WindowRegistry.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

using namespace lm;

namespace {

// Every window class the shell opens by name. A class not listed here is a function this
// build does not have yet; its command says so.
void registerWindows(widgets::WindowRegistry &registry)
{
    // The calendar is registered directly here; every other group registers through its own
    // module's function.
    registry.add(QStringLiteral("TCalendarExFrm"), [](QWidget *parent) { return new TCalendarExFrm(parent); });
    client::registerBaseDataWindows(registry);
    client::installItemPicker();
    client::registerAccountsWindows(registry);
    client::registerCashDocumentWindows(registry);
    client::registerInventoryDocumentWindows(registry);
    client::registerPurchaseDocumentWindows(registry);
    client::registerSalesDocumentWindows(registry);
    client::registerDocumentListWindows(registry);
    client::registerPartnerWindows(registry);
    client::registerReportWindows(registry);
    client::registerSecurityWindows(registry);
    shell::registerSettingsWindows(registry);
}

} // namespace

int main(int argc, char *argv[])
{
    // Runs before the QApplication exists, while installChineseLocale below runs after it is
    // built.
    prepareChineseLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LmClient"));
    // QApplication takes ownership of the style object passed to setStyle.
    QApplication::setStyle(new shell::ShellStyle);
    installChineseLocale();
    widgets::installChineseFonts();
    QApplication::setWindowIcon(QIcon(shell::itemPicture(QStringLiteral("岚"), QColor(60, 100, 180), 64)));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("岚木记账财务软件 client"));
    parser.addHelpOption();
    const QCommandLineOption rootOption(QStringLiteral("root"),
                                        QStringLiteral("Install root holding Client/ and Server/."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption splashOption(QStringLiteral("splash-ms"),
                                          QStringLiteral("How long the splash stays before the first dialog "
                                                         "(default 2500; also LM_SPLASH_MS)."),
                                          QStringLiteral("MS"));
    parser.addOption(rootOption);
    parser.addOption(splashOption);
    parser.process(app);

    // Without --root, the install root is derived from the directory holding the executable.
    const QString root = parser.isSet(rootOption)
                             ? parser.value(rootOption)
                             : client::ClientPaths::defaultInstallRoot(QCoreApplication::applicationDirPath());
    // The shared directory always comes from the executable's directory, even when --root points
    // elsewhere.
    const client::ClientPaths paths(root, client::ClientPaths::installedSharedDir(QCoreApplication::applicationDirPath()));
    client::setClientPaths(paths);
    // Creates the client folder along with any missing parents; an existing folder is left as it
    // is.
    QDir().mkpath(paths.clientDir());

    // Must come before run, because start-up and the main window open their windows by class name
    // through this registry.
    registerWindows(widgets::WindowRegistry::instance());

    client::ClientConnection connection;
    connection.setServerTrust(shell::promptingServerTrust(paths.knownServersFile()));
    shell::StartUp startUp(connection, paths);
    bool ok = false;
    // Precedence is a valid --splash-ms, then LM_SPLASH_MS, then the default. For example, an
    // unset option gives an empty value that fails toInt; with LM_SPLASH_MS=0 the delay is then 0,
    // and with neither set DefaultSplashMs applies.
    int splashMs = parser.value(splashOption).toInt(&ok);
    if (!ok)
        splashMs = qEnvironmentVariable("LM_SPLASH_MS").toInt(&ok);
    startUp.setSplashDelay(ok ? splashMs : shell::StartUp::DefaultSplashMs);

    // A null result means start-up ended without a main window; the program then returns 0 without
    // entering the event loop.
    const std::unique_ptr<shell::TfrmMain> main = startUp.run();
    if (!main)
        return 0;
    return app.exec();
}
