#pragma once
// NStorage: the save and load context handed to every Store operation. One
// Store operation per class writes or reads the same keys, chosen by the
// direction flag, on the current XML item.

#include <cstdint>

#include "streams/NXMLItem.h"

struct NStorage {
    // True while saving, false while loading.
    bool saving = false;
    // The item whose attributes and sub-items the Store operation handles (not owned).
    NXMLItem* item = nullptr;

    // The same direction on another item (a sub-item handed to a member's Store).
    NStorage On(NXMLItem* other) const noexcept { return NStorage{saving, other}; }

    // Arrays as numbered keys: value p is stored under prefix + (first + p).
    // Saving writes every float with 6 decimals. Loading reads each name
    // first as a sub-item's "value" attribute, then as an attribute of the
    // item; a missing name, or a number that is not finite, gives 0.
    void StoreFloatValues(float* values, int32_t count, const NString& prefix, int32_t first) const;
    // StoreFloatValues over 32 values.
    void StoreFloatArray(float* values, const NString& prefix, int32_t first) const {
        StoreFloatValues(values, 32, prefix, first);
    }
    // Saving removes a value whose (value != 0) equals (defaultValue != 0) and
    // writes the others as signed decimals. Loading gives the default for a
    // missing name, else the decimal integer of the text (its low 8 bits).
    void StoreByteArray(int8_t* values, int32_t count, const NString& prefix, int32_t first, int8_t defaultValue) const;
};
