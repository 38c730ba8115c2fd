#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the base-data windows the shell opens by class name: "TDepartFrm",
// "TItemTypeFrm", "TPub_ProjectFrm".
void registerBaseDataWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
