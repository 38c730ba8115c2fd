#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the staff, supplier and customer windows the shell and the documents open by
// class name: "TfrmEemployee", "TfrmVendCust", "TfrmCust".
void registerPartnerWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
