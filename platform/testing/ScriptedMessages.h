#pragma once

#include "platform/widgets/Messages.h"

#include <QList>

#include <functional>

namespace lm::testing {

// Stands in for the message boxes while it lives: records every box and answers it with the
// next queued button. Without a queued answer an OK-only box gets Ok and a question gets its
// negative answer (Cancel, else No), so an unexpected question never ends a test's program.
class ScriptedMessages : public widgets::Messages
{
public:
    struct Shown
    {
        QString title;
        QString text;
        widgets::MessageIcon icon;
        widgets::MessageButtons buttons;
    };

    ScriptedMessages();
    ~ScriptedMessages() override;

    void answer(widgets::MessageButton button) { m_answers.append(button); }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    Shown last() const { return m_shown.isEmpty() ? Shown{} : m_shown.last(); }
    void clear() { m_shown.clear(); m_answers.clear(); m_before.clear(); }
    // Runs `meanwhile` once when a box with this text is shown, before it is answered: what
    // another client does while the user reads the box.
    void before(const QString &text, std::function<void()> meanwhile) { m_before.append({text, std::move(meanwhile)}); }

    widgets::MessageButton show(QWidget *parent, const widgets::MessageRequest &request) override;

private:
    widgets::Messages *m_previous;
    QList<Shown> m_shown;
    QList<widgets::MessageButton> m_answers;
    QList<std::pair<QString, std::function<void()>>> m_before;
};

} // namespace lm::testing
