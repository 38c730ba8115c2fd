#pragma once

#include <QByteArray>
#include <QMutex>
#include <QThread>

namespace lm::testing {

// A relay on the loopback that a test's client connects to instead of the server: it passes
// every byte on, both ways, and keeps a copy of all of them, as someone watching the network
// would see them. It runs in a thread of its own, so that blocking clients can use it.
class TrafficRelay
{
public:
    explicit TrafficRelay(quint16 serverPort);
    ~TrafficRelay();

    quint16 port() const { return m_port; }
    // Everything that passed so far, in both directions.
    QByteArray captured() const;

private:
    void append(const QByteArray &bytes);

    QThread m_thread;
    QObject *m_relay = nullptr;   // lives in m_thread
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QByteArray m_captured;
};

} // namespace lm::testing
