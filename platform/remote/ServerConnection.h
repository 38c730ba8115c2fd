#pragma once

#include "platform/remote/FrameCodec.h"
#include "platform/remote/RemoteServer.h"

#include <QDeadlineTimer>
#include <QObject>

class QTcpSocket;

namespace lm::remote {

struct Reply;

// One client connection on the server: reads frames, shakes hands, creates the session and
// serves its calls in order. It owns the socket and the session; both end with it.
class ServerConnection : public QObject
{
    Q_OBJECT
public:
    ServerConnection(QTcpSocket *socket, RemoteServer::SessionFactory factory, QObject *parent);
    ~ServerConnection() override;

    // Starts closing: what is already written is still delivered.
    void beginClose();
    // Waits until the socket has closed or the deadline passes, then drops it and the session.
    void finishClose(QDeadlineTimer deadline);

signals:
    // The socket is closed; the owner deletes the connection later.
    void finished();

private:
    void readAndServe();
    void handle(const QByteArray &payload);
    void send(const Reply &reply);
    void write(const Reply &reply);
    void refuseAndClose(const Reply &reply);
    bool writeBacklogged() const;

    QTcpSocket *m_socket;
    RemoteServer::SessionFactory m_factory;
    FrameReader m_reader;
    std::unique_ptr<RemoteService> m_session;
    bool m_closing = false;
    bool m_serving = false;   // inside readAndServe(): a reply written meanwhile does not start another round
};

} // namespace lm::remote
