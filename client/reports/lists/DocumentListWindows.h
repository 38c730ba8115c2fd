#pragma once

namespace lm::widgets {
class WindowRegistry;
}

namespace lm::client {

// Registers the document lists the shell opens by class name: "TfrmArapFykzWork",
// "TfrmArapQtsrWork".
void registerDocumentListWindows(widgets::WindowRegistry &registry);

} // namespace lm::client
