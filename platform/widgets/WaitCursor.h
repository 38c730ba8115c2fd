#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace lm::widgets {

// The hourglass while a scope runs; the normal cursor comes back however the scope ends.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace lm::widgets
