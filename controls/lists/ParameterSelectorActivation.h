#pragma once
// The parameter selector's answer to an activated row (a double click or Enter in its list): the modal
// result its window closes with. The window reads the selected index and its item list under its lock
// and passes them here.

#include <cstdint>

#include "core/containers/NList.h"

// 1 (OK) when the selected index names a row of the list that holds an item; 0, the window stays open,
// for no list, an index outside it or an empty row.
template <class Item>
int32_t ParameterSelectorActivationResult(int32_t selected, const NList<Item*>* items) noexcept {
    if (items == nullptr || selected < 0 || selected >= items->Count()) return 0;
    return (*items)[selected] != nullptr ? 1 : 0;
}
