#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the report windows the main window opens by class name.
void registerReportWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
