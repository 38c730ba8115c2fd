#pragma once

#include "platform/remote/RemoteServer.h"

#include <QMutex>
#include <QThread>

namespace lm::remote {

class ServerConnection;

// The thread of one client connection: its socket, its session and every call of it are
// made, served and destroyed here, so that a slow statement or a lock wait holds up this
// connection only. The thread ends when the connection has closed.
class ConnectionThread : public QThread
{
public:
    ConnectionThread(qintptr socketDescriptor, RemoteServer::SessionFactory factory, const ConnectionLimits &limits,
                     const QSslConfiguration &tls, QObject *parent);

    // Safe from any thread: the connection finishes the call in hand, delivers what it has
    // written (for a short while at most) and closes.
    void requestClose();

protected:
    void run() override;

private:
    const qintptr m_socketDescriptor;
    const RemoteServer::SessionFactory m_factory;
    const ConnectionLimits m_limits;
    const QSslConfiguration m_tls;
    QMutex m_mutex;                            // guards the two members below
    ServerConnection *m_connection = nullptr;  // while run() serves it
    bool m_closeRequested = false;
};

} // namespace lm::remote
