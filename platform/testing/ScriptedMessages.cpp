/*
 * Swaps itself in through widgets::setMessages for its lifetime. Each box is logged, may fire a
 * one-shot before() callback whose text matches exactly, and is then answered from the queue or by
 * a default.
 */
#include "platform/testing/ScriptedMessages.h"

#include <QStringList>

namespace lm::testing {

using widgets::MessageButton;

ScriptedMessages::ScriptedMessages()
    : m_previous(widgets::setMessages(this))
{
}

ScriptedMessages::~ScriptedMessages()
{
    widgets::setMessages(m_previous);
}

QStringList ScriptedMessages::texts() const
{
    QStringList list;
    for (const Shown &s : m_shown)
        list << s.text;
    return list;
}

MessageButton ScriptedMessages::show(QWidget *, const widgets::MessageRequest &request)
{
    m_shown.append({request.title, request.text, request.icon, request.buttons});
    for (qsizetype i = 0; i < m_before.size(); ++i) {
        if (m_before[i].first == request.text) {
            // The callback leaves the list before it runs, so it fires only once, even if it shows
            // a box with the same text.
            const std::function<void()> meanwhile = m_before.takeAt(i).second;
            meanwhile();
            break;
        }
    }
    if (!m_answers.isEmpty())
        return m_answers.takeFirst();
    // The most negative button present wins: Cancel over No over Ok; a box with none of them still
    // gets Ok.
    for (MessageButton negative : {MessageButton::Cancel, MessageButton::No, MessageButton::Ok}) {
        if (request.buttons.testFlag(negative))
            return negative;
    }
    return MessageButton::Ok;
}

} // namespace lm::testing
