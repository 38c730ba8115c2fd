#pragma once

#include <memory>

namespace lm::client { class ClientConnection; class ClientPaths; class TData; }

namespace lm::shell {

class TfrmMain;

// The client's road from program start to the main window: splash, data module, server
// address, account set, login, then the main window and its navigation panel. The data
// module it creates lives as long as this object, so keep it beyond the main window.
class StartUp
{
public:
    static constexpr int DefaultSplashMs = 2500;

    StartUp(client::ClientConnection &connection, const client::ClientPaths &paths);
    ~StartUp();

    void setSplashDelay(int milliseconds) { m_splashMs = milliseconds; }

    // The main window, shown, or nullptr when start-up ended (a dialog cancelled, the server
    // unreachable, the account set not opened, too many wrong logins, an error).
    std::unique_ptr<TfrmMain> run();

private:
    void end();

    client::ClientConnection &m_connection;
    const client::ClientPaths &m_paths;
    std::unique_ptr<client::TData> m_data;
    int m_splashMs = DefaultSplashMs;
};

} // namespace lm::shell
