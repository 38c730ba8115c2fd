/*
 * Keeps one item picker for the whole program in a function-local static, created empty on first
 * use; setItemPicker replaces it and itemPicker hands back a reference to it.
 */
#include "client/documents/form/ItemPicker.h"

namespace lm::client {

namespace {
ItemPicker &installed()
{
    static ItemPicker picker;
    return picker;
}
} // namespace

void setItemPicker(ItemPicker picker)
{
    installed() = std::move(picker);
}

const ItemPicker &itemPicker()
{
    return installed();
}

} // namespace lm::client
