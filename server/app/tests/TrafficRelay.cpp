#include "TrafficRelay.h"

#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace lm::testing {

TrafficRelay::TrafficRelay(quint16 serverPort)
{
    auto *listener = new QTcpServer;
    m_relay = listener;
    listener->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        listener,
        [this, listener, serverPort] {
            listener->listen(QHostAddress::LocalHost, 0);
            QObject::connect(listener, &QTcpServer::newConnection, listener, [this, listener, serverPort] {
                while (QTcpSocket *client = listener->nextPendingConnection()) {
                    auto *server = new QTcpSocket(client);
                    const auto pass = [this](QTcpSocket *from, QTcpSocket *to) {
                        const QByteArray bytes = from->readAll();
                        append(bytes);
                        to->write(bytes);
                    };
                    QObject::connect(client, &QTcpSocket::readyRead, server, [=] {
                        if (server->state() == QAbstractSocket::ConnectedState)
                            pass(client, server);
                    });
                    QObject::connect(server, &QTcpSocket::connected, client, [=] { pass(client, server); });
                    QObject::connect(server, &QTcpSocket::readyRead, client, [=] { pass(server, client); });
                    QObject::connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
                    QObject::connect(client, &QTcpSocket::disconnected, server, &QTcpSocket::disconnectFromHost);
                    QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
                    server->connectToHost(QHostAddress::LocalHost, serverPort);
                }
            });
        },
        Qt::BlockingQueuedConnection);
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

void TrafficRelay::append(const QByteArray &bytes)
{
    QMutexLocker lock(&m_mutex);
    m_captured += bytes;
}

} // namespace lm::testing
