/*
 * Swaps itself in through widgets::setDesktop for its lifetime and puts back the previous desktop
 * when destroyed.
 */
#include "platform/testing/FakeDesktop.h"

namespace lm::testing {

FakeDesktop::FakeDesktop()
    : m_previous(widgets::setDesktop(this))
{
}

FakeDesktop::~FakeDesktop()
{
    widgets::setDesktop(m_previous);
}

bool FakeDesktop::openUrl(const QUrl &url)
{
    if (!m_opensUrls)
        return false;
    m_urls.append(url);
    return true;
}

bool FakeDesktop::startCalculator()
{
    ++m_calculators;
    return true;
}

} // namespace lm::testing
