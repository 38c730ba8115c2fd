/*
 * Swaps itself in through widgets::setFileDialogs for its lifetime; open and save requests both
 * pass through next(), which logs the request and takes the oldest queued answer.
 */
#include "platform/testing/ScriptedDialogs.h"

namespace lm::testing {

ScriptedDialogs::ScriptedDialogs()
    : m_previous(widgets::setFileDialogs(this))
{
}

ScriptedDialogs::~ScriptedDialogs()
{
    widgets::setFileDialogs(m_previous);
}

QString ScriptedDialogs::chooseSaveFileName(QWidget *, const widgets::FileDialogRequest &request,
                                            int &chosenFilter)
{
    const Answer answer = next(request);
    chosenFilter = answer.filter;
    return answer.path;
}

QString ScriptedDialogs::openFileName(QWidget *, const widgets::FileDialogRequest &request)
{
    return next(request).path;
}

ScriptedDialogs::Answer ScriptedDialogs::next(const widgets::FileDialogRequest &request)
{
    m_requests.append(request);
    // With nothing queued the answer is an empty path with filter 0, which the caller reads as a
    // cancel.
    return m_answers.isEmpty() ? Answer{QString(), 0} : m_answers.takeFirst();
}

} // namespace lm::testing
