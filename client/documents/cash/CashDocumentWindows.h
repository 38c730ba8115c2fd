#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the cash vouchers the document lists (and the drill-down) open by class name:
// "TfrmFykz", "TfrmQtsr".
void registerCashDocumentWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
