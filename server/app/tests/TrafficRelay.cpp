/*
 * Runs a loopback TCP relay on a thread of its own. The constructor creates a QTcpServer, moves it
 * to m_thread, and blocks until it listens on a free port, which it then reads into m_port. For
 * each accepted client it opens a socket to serverPort and forwards bytes both ways once that
 * socket connects, appending every chunk to m_captured. The captured bytes, the cut marker and the
 * cut kind are shared between the relay thread and callers under m_mutex. takeCut clears the
 * marker, so an armed cut fires for one connection only.
 */
#include "TrafficRelay.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace lm::testing {

TrafficRelay::TrafficRelay(quint16 serverPort)
{
    auto *listener = new QTcpServer;
    m_relay = listener;
    listener->moveToThread(&m_thread);
    m_thread.start();
    // BlockingQueuedConnection makes the constructor wait until listen and the newConnection
    // hookup have run in the relay thread.
    QMetaObject::invokeMethod(
        listener,
        [this, listener, serverPort] {
            listener->listen(QHostAddress::LocalHost, 0);
            QObject::connect(listener, &QTcpServer::newConnection, listener, [this, listener, serverPort] {
                while (QTcpSocket *client = listener->nextPendingConnection()) {
                    // Parenting the server socket to the client means deleting the client also
                    // deletes it.
                    auto *server = new QTcpSocket(client);
                    // Set once this connection's cut request has gone to the server.
                    auto replyCut = std::make_shared<bool>(false);
                    const auto pass = [this](QTcpSocket *from, QTcpSocket *to) {
                        const QByteArray bytes = from->readAll();
                        append(bytes);
                        to->write(bytes);
                    };
                    const auto end = [=] {
                        server->abort();
                        client->abort();
                        client->deleteLater();
                    };
                    const auto request = [=, this] {
                        // peek leaves the bytes in client's buffer so pass can still readAll them.
                        // With a Reply cut this request is still forwarded, and only the
                        // connection is marked.
                        const QByteArray bytes = client->peek(client->bytesAvailable());
                        const std::optional<Cut> cut = takeCut(bytes);
                        if (cut == Cut::Request)
                            return end();
                        *replyCut = *replyCut || cut == Cut::Reply;
                        pass(client, server);
                    };
                    // Client bytes that arrive before the server socket connects stay buffered,
                    // and the connected hookup below runs request to send them.
                    QObject::connect(client, &QTcpSocket::readyRead, server, [=] {
                        if (server->state() == QAbstractSocket::ConnectedState)
                            request();
                    });
                    QObject::connect(server, &QTcpSocket::connected, client, request);
                    // After a Reply cut, the first reply bytes end both sockets instead of being
                    // forwarded, so the client never sees the answer.
                    QObject::connect(server, &QTcpSocket::readyRead, client, [=] {
                        if (*replyCut)
                            return end();
                        pass(server, client);
                    });
                    QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                    QObject::connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
                    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                    server->connectToHost(QHostAddress::LocalHost, serverPort);
                }
            });
        },
        Qt::BlockingQueuedConnection);
    // The port is read in the relay thread after listen has picked it, and this call blocks too,
    // so port() is set once construction returns.
    QMetaObject::invokeMethod(listener, [this, listener] { m_port = listener->serverPort(); },
                              Qt::BlockingQueuedConnection);
}

TrafficRelay::~TrafficRelay()
{
    // The relay and its sockets end in their own thread, at the latest as it finishes.
    m_relay->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

QByteArray TrafficRelay::captured() const
{
    QMutexLocker lock(&m_mutex);
    return m_captured;
}

void TrafficRelay::cutAt(const QByteArray &marker, Cut where)
{
    QMutexLocker lock(&m_mutex);
    m_cutMarker = marker;
    m_cut = where;
}

std::optional<TrafficRelay::Cut> TrafficRelay::takeCut(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    if (m_cutMarker.isEmpty() || !bytes.contains(m_cutMarker))
        return std::nullopt;
    m_cutMarker.clear();
    return m_cut;
}

void TrafficRelay::append(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_captured += bytes;
}

} // namespace lm::testing
