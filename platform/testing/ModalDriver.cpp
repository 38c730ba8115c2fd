/*
 * A QTimer fires every 20 ms while steps are queued, and each poll compares the active modal
 * widget with the head step. A match runs the step's action; a step that finds no match within the
 * timeout is dropped and a failure is recorded. The waiting clock restarts whenever a step ends,
 * so each step gets its own full timeout.
 */
#include "platform/testing/ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace lm::testing {

namespace {
bool matches(QWidget *w, const QString &name)
{
    if (w->objectName() == name)
        return true;
    QString cls = QString::fromLatin1(w->metaObject()->className());
    // Drops any namespace qualifier, so "lm::widgets::Foo" matches "Foo"; without a colon
    // lastIndexOf gives -1 and mid(0) keeps the whole name.
    cls = cls.mid(cls.lastIndexOf(QLatin1Char(':')) + 1);
    return cls == name;
}

QString describe(QWidget *w)
{
    if (!w)
        return QStringLiteral("none");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
}
} // namespace

ModalDriver::ModalDriver(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
}

void ModalDriver::next(const QString &nameOrClass, std::function<void(QWidget *)> action)
{
    // Only the first queued step starts the clock; each later step's clock restarts when its
    // predecessor ends.
    if (m_steps.isEmpty())
        m_waiting.start();
    m_steps.append({nameOrClass, std::move(action)});
    m_timer.start();
}

void ModalDriver::poll()
{
    if (m_steps.isEmpty()) {
        m_timer.stop();
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && matches(modal, m_steps.first().name)) {
        // The step leaves the queue before its action runs, so an action that opens the next modal
        // window or queues more steps finds the queue already advanced.
        const Step step = m_steps.takeFirst();
        m_waiting.start();
        step.action(modal);
        return;
    }
    if (m_waiting.elapsed() > m_timeoutMs) {
        const Step step = m_steps.takeFirst();
        m_failures << QStringLiteral("expected modal window %1, found %2").arg(step.name, describe(modal));
        // Rejecting ends the dialog's exec(); a modal widget that is not a QDialog stays open.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        m_waiting.start();
    }
}

} // namespace lm::testing
