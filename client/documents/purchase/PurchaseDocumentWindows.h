#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the purchase documents the drill-down of the reports opens by class name:
// "TfrmPurIn", "TfrmPurOut", "TfrmCgfk".
void registerPurchaseDocumentWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
