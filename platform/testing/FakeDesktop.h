#pragma once

#include "platform/widgets/Desktop.h"

#include <QList>

namespace lm::testing {

// Records what the client asked of the desktop while it lives.
class FakeDesktop : public widgets::Desktop
{
public:
    FakeDesktop();
    ~FakeDesktop() override;

    bool openUrl(const QUrl &url) override;
    bool startCalculator() override;
    void beep() override { ++m_beeps; }

    const QList<QUrl> &openedUrls() const { return m_urls; }
    int calculatorStarts() const { return m_calculators; }
    int beeps() const { return m_beeps; }
    // A desktop without a browser: URLs are refused (and not recorded).
    void setOpensUrls(bool opens) { m_opensUrls = opens; }

private:
    widgets::Desktop *m_previous;
    QList<QUrl> m_urls;
    bool m_opensUrls = true;
    int m_calculators = 0;
    int m_beeps = 0;
};

} // namespace lm::testing
