#include "audio/settings/NStorage.h"

#include <cmath>

#include "streams/NXMLItem.h"

namespace NStorageValues {

int32_t ReadInteger(const NString& text) {
    int32_t used = 0;
    const int64_t v = text.ToInteger(10, &used);
    // ToInteger wraps on overflow: a text longer than any 32-bit number is refused as a whole.
    if (used > 11 || v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int32_t>(v);
}

void StoreDouble(const NStorage& storage, const NString& name, double& value, double defaultValue,
                 uint8_t decimals, bool omitDefault) {
    NXMLItem& item = *storage.item;
    if (storage.write) {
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
    if (storage.write) {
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
    if (!storage.write) value = v != 0;
}

void StoreBoolArray(const NStorage& storage, bool* values, int32_t count, const NString& prefix,
                    int32_t firstIndex, bool defaultValue) {
    NXMLItem& item = *storage.item;
    for (int32_t i = 0; i < count; ++i) {
        NString name = prefix;
        name.Append(NString::FormatInteger(firstIndex + i, 10));
        if (storage.write) {
            if (values[i] == defaultValue) {
                item.RemoveAttribute(name);
            } else {
                item.SetIntegerAttribute(name, values[i] ? 1 : 0);
            }
            continue;
        }
        NXMLItem* sub = item.FindSubItem(name);
        if (sub && sub->HasAttribute(NString("value"))) {
            values[i] = ReadInteger(sub->GetAttribute()) != 0;
        } else if (item.HasAttribute(name)) {
            values[i] = ReadInteger(item.GetAttribute()) != 0;
        } else {
            values[i] = defaultValue;
        }
    }
}

}  // namespace NStorageValues
