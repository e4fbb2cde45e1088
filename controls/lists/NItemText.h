#pragma once
// The text of a list, tree or file-list item: one body for every item type that answers GetText().

#include "core/text/NString.h"

// Copies the item's text into out and returns out. The assignment releases out's old text, which an
// overwrite without release would leak.
template <class Item>
NString& GetItemText(const Item& item, NString& out) {
    out = item.GetText();
    return out;
}
