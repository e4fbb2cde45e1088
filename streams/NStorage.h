#pragma once
// NStorage: the save and load context handed to every Store operation. One
// Store operation per class writes or reads the same keys, chosen by the
// direction flag, on the current XML item.

#include <cstdint>

#include "core/text/NString.h"
#include "streams/xml/NXMLItem.h"

struct NStorage {
    // True while saving, false while loading.
    bool saving = false;
    // The item whose attributes and sub-items the Store operation handles (not owned).
    NXMLItem* item = nullptr;

    // The same direction on another item (a sub-item handed to a member's Store).
    NStorage On(NXMLItem* other) const noexcept { return NStorage{saving, other}; }

    // The value of the item's attribute of that name, "" when it has none.
    NString GetAttribute(const NString& name) const { return item->GetAttributeOrDefault(name, NString()); }
    // The value of the attribute the item's last look-up found (NXMLItem::GetAttribute).
    NString GetCachedAttribute() const { return item->GetAttribute(); }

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

// Single values as attributes of the storage's item: written unless they equal their default (when
// omitDefault is set), read back with the library's locale-free conversions, so a host that set a
// decimal-comma locale reads and writes the same texts; a missing attribute gives the default.
namespace NStorageValues {

// Doubles: written with the given decimals unless |value - default| < 1e-50 and omitDefault is set;
// read as the leading number of the text (no number: 0), a missing attribute gives the default.
void StoreDouble(const NStorage& storage, const NString& name, double& value, double defaultValue, uint8_t decimals,
                 bool omitDefault);
// Integers: decimal text; read as the leading optionally signed decimal integer, a missing
// attribute gives the default. A value outside the 32-bit range reads as 0.
void StoreInteger(const NStorage& storage, const NString& name, int32_t& value, int32_t defaultValue, bool omitDefault);
// Booleans: "0" or "1"; read as an integer, true when not 0.
void StoreBool(const NStorage& storage, const NString& name, bool& value, bool defaultValue, bool omitDefault);
// An array of count booleans as attributes prefix + decimal index (from firstIndex), each omitted when
// equal to the default. On reading, a sub-item of that name with an attribute "value" takes precedence
// over the attribute; a switch found in neither becomes the default.
// Also known as NStorage::StoreBoolArray.
void StoreBoolArray(const NStorage& storage, bool* values, int32_t count, const NString& prefix, int32_t firstIndex,
                    bool defaultValue);

// The leading optionally signed decimal integer of a text ("-" and the digits up to the first other
// character; leading zeros count for nothing), 0 when there is none or it leaves the 32-bit range. The one
// integer reader of the stored forms.
int32_t ReadInteger(const NString& text) noexcept;

}  // namespace NStorageValues
