/*
 * Takes the client from program start to a shown main window. run paints a splash for m_splashMs,
 * then, inside widgets::guard, creates the data module, makes it the global one and runs the
 * server address, account set and login dialogs in that order, any of which can stop start-up by
 * returning early. When all three are accepted it loads the audit levels and builds the main
 * window. On any stop or error, end() clears the global data pointer, destroys the module and
 * closes the connection; the destructor calls end() too, so the module lives exactly as long as
 * this object.
 */
#include "client/shell/StartUp.h"

#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/data/TData.h"
#include "client/data/ui/ReconcileDialog.h"
#include "client/shell/Product.h"
#include "client/shell/TFrmSeverAdress.h"
#include "client/shell/TfrmLogin.h"
#include "client/shell/TfrmMain.h"
#include "client/shell/TfrmStart.h"
#include "client/shell/TfrmZTLogin.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/Messages.h"

#include <QEventLoop>
#include <QTimer>

namespace lm::shell {

namespace {
// Runs a local event loop for the given time so the splash can paint; zero or a negative time
// returns at once.
void wait(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Only non-input events are handled, so clicks and keys during the splash are not acted on.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

StartUp::StartUp(client::ClientConnection &connection, const client::ClientPaths &paths)
    : m_connection(connection)
    , m_paths(paths)
{
}

StartUp::~StartUp()
{
    end();
}

std::unique_ptr<TfrmMain> StartUp::run()
{
    std::unique_ptr<TfrmMain> main;
    TfrmStart splash(TfrmStart::Splash);
    splash.show();
    splash.repaint();
    wait(m_splashMs);

    const bool started = widgets::guard([&] {
        m_data = std::make_unique<client::TData>(m_connection);
        // The module is global before any dialog opens, and end() clears this global before
        // destroying the module, so it never points at a freed module.
        client::setData(m_data.get());
        client::installRefusalHandling(*m_data);
        m_connection.setNotice([](const QString &text) { widgets::showMessage(text); });
        {
            TFrmSeverAdress address(m_paths.sysConfigFile());
            if (address.exec() != QDialog::Accepted)
                return;
        }
        {
            TfrmZTLogin accountSets(m_connection, m_paths.sysConfigFile());
            // When the account-set dialog could not connect it is never shown and start-up ends.
            if (!accountSets.connected() || accountSets.exec() != QDialog::Accepted)
                return;
        }
        {
            TfrmLogin login(*m_data, m_paths);
            if (!login.accountSetOpened() || login.exec() != QDialog::Accepted)
                return;
        }
        m_data->loadAuditLevels();
        splash.repaint();
        main = std::make_unique<TfrmMain>(*m_data, m_paths);
        main->createNavigationPanel();
        main->showMaximized();
    });
    // started is false when the guard's body failed; main stays null when a dialog returned early.
    if (!started || !main) {
        main.reset();
        end();
        return nullptr;
    }
    widgets::setApplicationTitle(productTitle());
    return main;
}

// Ending start-up, or the program: the data module goes, and the connection with it.
void StartUp::end()
{
    if (!m_data)
        return;
    // Clearing the global pointer, destroying the module, then closing the connection; a second
    // call finds m_data empty and does nothing.
    client::setData(nullptr);
    m_data.reset();
    m_connection.close();
}

} // namespace lm::shell
