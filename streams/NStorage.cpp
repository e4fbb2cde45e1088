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
        // Keeps loaded values finite in single precision as well.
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
        values[p] = static_cast<int8_t>(static_cast<uint8_t>(text.ToInteger(10) & 0xFF));
    }
}
