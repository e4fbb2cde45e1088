#include "streams/NStorage.h"

#include <cmath>

namespace {

// The text of a numbered key: a sub-item's "value" attribute, else the item's attribute.
bool FindNumberedText(NXMLItem& item, const NString& name, NString& text) {
    if (NXMLItem* sub = item.FindSubItem(name)) {
        text = sub->GetAttributeOrDefault("value", NString());
        return true;
    }
    if (item.HasAttribute(name)) {
        text = item.GetAttribute();
        return true;
    }
    return false;
}

NString NumberedName(const NString& prefix, int32_t index) { return prefix + NString::FormatInteger(index, 10); }

}  // namespace

void NStorage::StoreFloatValues(float* values, int32_t count, const NString& prefix, int32_t first) const {
    for (int32_t p = 0; p < count; ++p) {
        const NString name = NumberedName(prefix, first + p);
        if (saving) {
            item->SetAttribute(name, NString::FormatDouble(values[p], 6));
            continue;
        }
        NString text;
        FindNumberedText(*item, name, text);
        const double v = text.ToDouble();
        // Keeps loaded values finite in single precision as well: a stored inf, nan or a number past the
        // float range would otherwise reach the generator's wave and the sound as infinity or NaN.
        values[p] = std::isfinite(v) ? static_cast<float>(std::fmax(-3.0e38, std::fmin(3.0e38, v))) : 0.0f;
    }
}

void NStorage::StoreByteArray(int8_t* values, int32_t count, const NString& prefix, int32_t first,
                              int8_t defaultValue) const {
    for (int32_t p = 0; p < count; ++p) {
        const NString name = NumberedName(prefix, first + p);
        if (saving) {
            if ((values[p] != 0) == (defaultValue != 0))
                item->RemoveAttribute(name);
            else
                item->SetAttribute(name, NString::FormatInteger(values[p], 10));
            continue;
        }
        NString text;
        if (!FindNumberedText(*item, name, text)) {
            values[p] = defaultValue;
            continue;
        }
        // The byte arrays stored here are the generator's step types, each a step shape (0 flat, else an
        // index into the shape bank), not on/off flags: reading every value but 0 as 1 would turn each shaped
        // step of a stored sequence into the first shape.
        values[p] = static_cast<int8_t>(static_cast<uint8_t>(text.ToInteger(10) & 0xFF));
    }
}

namespace NStorageValues {

int32_t ReadInteger(const NString& text) noexcept {
    // The digits are read up to the first other character, leading zeros included; a number beyond the
    // 32-bit range is refused as a whole rather than wrapped or cut.
    const int32_t n = text.Length();
    const bool negative = n > 0 && text[0] == u'-';
    int64_t v = 0;
    for (int32_t i = negative ? 1 : 0; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i] - u'0');
        if (v > 2147483648LL) return 0;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
}

void StoreDouble(const NStorage& storage, const NString& name, double& value, double defaultValue, uint8_t decimals,
                 bool omitDefault) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        if (omitDefault && std::fabs(value - defaultValue) < 1e-50) {
            item.RemoveAttribute(name);
        } else {
            item.SetAttribute(name, NString::FormatDouble(value, decimals));
        }
    } else if (item.HasAttribute(name)) {
        value = item.GetAttribute().ToDouble();
    } else {
        value = defaultValue;
    }
}

void StoreInteger(const NStorage& storage, const NString& name, int32_t& value, int32_t defaultValue,
                  bool omitDefault) {
    NXMLItem& item = *storage.item;
    if (storage.saving) {
        if (omitDefault && value == defaultValue) {
            item.RemoveAttribute(name);
        } else {
            item.SetIntegerAttribute(name, value);
        }
    } else if (item.HasAttribute(name)) {
        value = ReadInteger(item.GetAttribute());
    } else {
        value = defaultValue;
    }
}

void StoreBool(const NStorage& storage, const NString& name, bool& value, bool defaultValue, bool omitDefault) {
    int32_t v = value ? 1 : 0;
    StoreInteger(storage, name, v, defaultValue ? 1 : 0, omitDefault);
    if (!storage.saving) value = v != 0;
}

void StoreBoolArray(const NStorage& storage, bool* values, int32_t count, const NString& prefix, int32_t firstIndex,
                    bool defaultValue) {
    NXMLItem& item = *storage.item;
    for (int32_t i = 0; i < count; ++i) {
        NString name = prefix;
        name.Append(NString::FormatInteger(firstIndex + i, 10));
        if (storage.saving) {
            if (values[i] == defaultValue) {
                item.RemoveAttribute(name);
            } else {
                item.SetIntegerAttribute(name, values[i] ? 1 : 0);
            }
            continue;
        }
        if (NXMLItem* sub = item.FindSubItem(name)) {
            // The older form keeps the flag in the sub-element; one without its value is malformed.
            values[i] = ReadInteger(sub->GetRequiredAttribute(NString("value"))) != 0;
        } else if (item.HasAttribute(name)) {
            values[i] = ReadInteger(item.GetAttribute()) != 0;
        } else {
            values[i] = defaultValue;
        }
    }
}

}  // namespace NStorageValues
