#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the sales documents the drill-down of the reports opens by class name:
// "TfrmSalOunt", "TfrmSalIn", "TfrmXssk".
void registerSalesDocumentWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
