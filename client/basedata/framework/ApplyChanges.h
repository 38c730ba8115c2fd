#pragma once

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// Sends every pending change of the dataset (maxErrors as ApplyUpdates takes it; -1: no
// limit). A refusal is shown with the server's message, unless the dataset's own reconcile
// hook has reported it, and the result is false; the refused rows stay pending.
bool applyPending(ClientDataSet &dataSet, int maxErrors);

} // namespace lm::client
