#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// What the document form asks of the item picker when the item-code cell's button is pressed.
struct DocumentItemPick
{
    ClientDataSet *lines = nullptr; // the document's lines: "aBH" receives the picked code
    bool materials = false;         // only items marked as materials
    bool products = false;          // only items marked as products
    QString searchText;             // the code cell's text
};

// The item picker lives with the item catalogue, above the documents; the program installs
// it (the items' register function) and the form calls it. Returns true when an item was
// chosen into the current line.
using ItemPicker = std::function<bool(QWidget *parent, const DocumentItemPick &request)>;
void setItemPicker(ItemPicker picker);
// The installed picker; empty while none is installed.
const ItemPicker &itemPicker();

} // namespace lm::client
