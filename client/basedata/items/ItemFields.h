#pragma once

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// Readies the open item dataset of the item windows (provider pHp): the captions of its
// fields (grid titles, required-field messages), and the category name and stock columns
// made writable, which the edit window sets although the server does not store them.
void prepareItemFields(ClientDataSet &items);

} // namespace lm::client
