#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the windows the shell opens by class name: "TfrmArapZh" (money accounts),
// "TfrmArapType" (payment methods), "TfrmArapZcLb" (income and expense categories) and
// "TfrmArapYhck" (bank deposits and withdrawals).
void registerAccountsWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
