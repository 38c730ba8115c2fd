#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the user, rights and log windows the shell opens by class name: "TfrmSysUser",
// "TfrmSysPassword", "TfrmPopedom", "TfrmLog".
void registerSecurityWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
