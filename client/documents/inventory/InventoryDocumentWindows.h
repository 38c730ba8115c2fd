#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the inventory documents that the drill-down of the reports opens by class name:
// "TfrmStockLl", "TfrmStockTl", "TfrmProductIn", "TFrmpd", "TfrmStockdb", "TfrmQtkcbd".
void registerInventoryDocumentWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
