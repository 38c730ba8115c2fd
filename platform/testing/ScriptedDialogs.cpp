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

QString ScriptedDialogs::saveFileName(QWidget *, const widgets::FileDialogRequest &request)
{
    return next(request);
}

QString ScriptedDialogs::openFileName(QWidget *, const widgets::FileDialogRequest &request)
{
    return next(request);
}

QString ScriptedDialogs::next(const widgets::FileDialogRequest &request)
{
    m_requests.append(request);
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

} // namespace lm::testing
