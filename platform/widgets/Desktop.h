#pragma once

#include <QUrl>

namespace lm::widgets {

// What the client asks of the desktop: open a document or address with its default handler,
// start the calculator, beep. A service, so that tests record the calls instead.
class Desktop
{
public:
    virtual ~Desktop() = default;
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts the desktop's calculator; false when none is installed.
    virtual bool startCalculator() = 0;
    virtual void beep() = 0;
};

Desktop &desktop();
Desktop *setDesktop(Desktop *service);

} // namespace lm::widgets
