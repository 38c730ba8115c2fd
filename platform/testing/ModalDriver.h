#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

namespace lm::testing {

// Acts on modal windows while the code under test sits in their exec(). Steps run in order:
// each waits until a modal window with the given object name or class name is the top modal
// window, then runs its action once on it (the action usually presses a button). A step whose
// window does not come within the timeout is recorded as a failure and the window that is
// modal instead is rejected, so that the test ends instead of hanging.
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    explicit ModalDriver(int timeoutMs = 10000);

    void next(const QString &nameOrClass, std::function<void(QWidget *)> action);
    template<typename T>
    void next(const QString &nameOrClass, std::function<void(T *)> action)
    {
        next(nameOrClass, [action](QWidget *w) { action(qobject_cast<T *>(w)); });
    }

    bool finished() const { return m_steps.isEmpty(); }
    const QStringList &failures() const { return m_failures; }

private:
    struct Step
    {
        QString name;
        std::function<void(QWidget *)> action;
    };

    void poll();

    QList<Step> m_steps;
    QStringList m_failures;
    QTimer m_timer;
    QElapsedTimer m_waiting;
    int m_timeoutMs;
};

} // namespace lm::testing
