#pragma once

#include <QObject>

class QSocketNotifier;

namespace lm::server {

// Turns SIGTERM and SIGINT into a Qt signal delivered by the event loop, so the server ends
// between two calls, never in the middle of one.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace lm::server
