#pragma once
// A storage context: one function per settings object reads or writes it, chosen by the write flag, so
// the two directions never drift apart. The helpers write a value as an attribute (omitting it when it
// equals its default) and read it back (a missing attribute gives the default).
//
// Numbers are written and read with the library's locale-free conversions: a host that set a
// decimal-comma locale reads and writes the same texts.

#include <cstdint>

#include "core/NString.h"

class NXMLItem;

struct NStorage {
    bool write;
    NXMLItem* item;
};

namespace NStorageValues {

// Doubles: written with the given decimals unless |value - default| < 1e-50 and omitDefault is set;
// read as the leading number of the text (no number: 0), a missing attribute gives the default.
void StoreDouble(const NStorage& storage, const NString& name, double& value, double defaultValue,
                 uint8_t decimals, bool omitDefault);
// Integers: decimal text; read as the leading optionally signed decimal integer, a missing
// attribute gives the default. A value outside the 32-bit range reads as 0.
void StoreInteger(const NStorage& storage, const NString& name, int32_t& value, int32_t defaultValue,
                  bool omitDefault);
// Booleans: "0" or "1"; read as an integer, true when not 0.
void StoreBool(const NStorage& storage, const NString& name, bool& value, bool defaultValue, bool omitDefault);
// An array of count booleans as attributes prefix + decimal index (from firstIndex), each omitted when
// equal to the default. On reading, a sub-item of that name with an attribute "value" takes precedence
// over the attribute; a switch found in neither becomes the default.
void StoreBoolArray(const NStorage& storage, bool* values, int32_t count, const NString& prefix,
                    int32_t firstIndex, bool defaultValue);

// The leading optionally signed decimal integer of a text, 0 when there is none or it leaves the
// 32-bit range.
int32_t ReadInteger(const NString& text);

}  // namespace NStorageValues
