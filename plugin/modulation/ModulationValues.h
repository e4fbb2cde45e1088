#pragma once
// Small shared pieces of the modulation layer: the set-up of a description in one call, and the
// storage of a description's value that keeps hostile documents harmless.

#include <cstdint>

#include "core/text/NString.h"
#include "plugin/parameters/NParameterInfo.h"
#include "plugin/parameters/NParameterTexts.h"
#include "streams/NStorage.h"

// A float description 0..1 style: type float, name, range, default and
// current value, curve, and either a format text or a text conversion.
void SetFloatDescription(NParameterInfo& record, const char* name, double minimum, double maximum, double defaultValue,
                         NParameterFormatter formatter, const char* format = "",
                         int32_t curve = NParameterInfo::CurveLinear);
// An integer description with a format text ("{+0}").
void SetIntegerDescription(NParameterInfo& record, const char* name, int32_t minimum, int32_t maximum,
                           int32_t defaultValue, const char* format);
// A switch description (type 4) with its default as current value.
void SetSwitchDescription(NParameterInfo& record, const char* name, bool defaultValue);

// The current value of a float description as the attribute key: written
// with 12 decimals unless within 1e-50 of the default (then removed); read as
// the leading number, a missing key giving the default. A value read that is
// not finite becomes the default, and every value read is clamped into the
// description's range: a value outside it would reach the host as a normalised
// parameter value beyond 0..1, and the detectors and filters designed from it
// could compute infinities or NaN.
void StoreDescriptionValue(const NStorage& storage, const char* key, NParameterInfo& record, double defaultValue);
// A switch description as a flag: "1" (or "0" when the default is on), removed
// when equal to the default.
void StoreSwitchValue(const NStorage& storage, const char* key, NParameterInfo& record, bool defaultValue);
// An integer description: decimal text, removed when equal to the default;
// clamped into the description's range on reading.
void StoreIntegerValue(const NStorage& storage, const char* key, NParameterInfo& record, int32_t defaultValue);
// A plain double with the same rules; read values are clamped into minimum..maximum.
void StoreBoundedDouble(const NStorage& storage, const char* key, double& value, double defaultValue, double minimum,
                        double maximum);
// A plain double written always (12 significant digits) and read only when present: a missing key, or
// one whose number is not finite, leaves the value as it is (as in documents older than the key); a
// value read is clamped into minimum..maximum.
void StoreKeptDouble(const NStorage& storage, const NString& key, double& value, double minimum, double maximum);
// A plain integer, read values clamped into minimum..maximum.
void StoreBoundedInteger(const NStorage& storage, const char* key, int32_t& value, int32_t defaultValue,
                         int32_t minimum, int32_t maximum, bool omitDefault = true);
// An enumeration by the name of its value, always written; an unknown name
// reads as 0, a missing key as the default.
template <class E>
void StoreEnumName(const NStorage& storage, const char* key, int32_t& value, int32_t defaultValue);

// The value of a switch description.
inline bool SwitchOn(const NParameterInfo& record) noexcept { return record.v.s.value != 0; }
inline void SetSwitch(NParameterInfo& record, bool on) noexcept { record.v.s.value = on ? 1 : 0; }

#include "values/NValueEnum.h"

template <class E>
void StoreEnumName(const NStorage& storage, const char* key, int32_t& value, int32_t defaultValue) {
    NXMLItem& item = *storage.item;
    const NString name(key);
    if (storage.saving) {
        item.SetAttribute(name, NEnumTraits<E>::GetName(value));
        return;
    }
    value = item.HasAttribute(name) ? NEnumTraits<E>::Parse(item.GetAttribute()) : defaultValue;
    if (value < 0 || value >= NEnumTraits<E>::Count) value = 0;
}
