#pragma once

#include <QByteArray>
#include <QMutex>
#include <QThread>

#include <optional>

namespace lm::testing {

// A relay on the loopback that a test's client connects to instead of the server: it passes
// every byte on, both ways, and keeps a copy of all of them, as someone watching the network
// would see them. It runs in a thread of its own, so that blocking clients can use it. It can
// also end a connection at a chosen request, as a broken network would.
class TrafficRelay
{
public:
    explicit TrafficRelay(quint16 serverPort);
    ~TrafficRelay();

    quint16 port() const { return m_port; }
    // Everything that passed so far, in both directions.
    QByteArray captured() const;

    // Where a cut ends the connection: before the request reaches the server, or after the
    // server has answered it, with the answer never reaching the client.
    enum class Cut { Request, Reply };
    // From now on, the first bytes from a client that contain `marker` (a plain-TCP request
    // naming it) end that connection as `where` says; the cut happens once.
    void cutAt(const QByteArray &marker, Cut where);

private:
    void append(const QByteArray &bytes);
    // Whether these client bytes set off the cut, and which; disarms it when they do.
    std::optional<Cut> takeCut(const QByteArray &bytes);

    QThread m_thread;
    QObject *m_relay = nullptr;   // lives in m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QByteArray m_captured;
    QByteArray m_cutMarker;   // empty: no cut armed
    Cut m_cut = Cut::Reply;
};

} // namespace lm::testing
