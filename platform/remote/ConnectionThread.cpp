#include "platform/remote/ConnectionThread.h"

#include "platform/remote/ServerConnection.h"

#include <QMutexLocker>

namespace lm::remote {

ConnectionThread::ConnectionThread(qintptr socketDescriptor, RemoteServer::SessionFactory factory,
                                   const ConnectionLimits &limits, const QSslConfiguration &tls, QObject *parent)
    : QThread(parent)
    , m_socketDescriptor(socketDescriptor)
    , m_factory(std::move(factory))
    , m_limits(limits)
    , m_tls(tls)
{
}

void ConnectionThread::requestClose()
{
    QMutexLocker lock(&m_mutex);
    m_closeRequested = true;
    // Runs in the connection's thread once the call in hand has returned. The connection
    // cannot end meanwhile: run() clears the pointer under the same lock first.
    if (m_connection)
        QMetaObject::invokeMethod(m_connection, &ServerConnection::beginClose, Qt::QueuedConnection);
}

void ConnectionThread::run()
{
    ServerConnection connection(m_socketDescriptor, m_factory, m_limits, m_tls);
    // Ends the event loop below; asked before it runs, it returns at once.
    QObject::connect(&connection, &ServerConnection::finished, &connection, [this] { exit(); });
    {
        QMutexLocker lock(&m_mutex);
        m_connection = &connection;
        if (m_closeRequested)
            connection.beginClose();
    }
    if (!connection.isFinished())
        exec();
    QMutexLocker lock(&m_mutex);
    m_connection = nullptr;
    // The connection, its socket and its session end here, in this thread.
}

} // namespace lm::remote
