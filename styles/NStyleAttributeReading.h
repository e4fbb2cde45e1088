#pragma once
// How the textured style reads the attributes of its definition items: names compared without regard to
// case; integers as an optional '-' and decimal digits up to the first other character; colours in
// hexadecimal; fill names by their parser. Used by the element readers and the definition loader.

#include <cmath>
#include <cstdint>

#include "core/text/NString.h"
#include "graphics/NColor.h"
#include "graphics/drawing/NDrawer.h"
#include "streams/xml/NXMLItem.h"
#include "styles/NDrawingEnumNames.h"

namespace NStyleAttributeReading {

// The attribute's text, or null when the item has none of that name.
inline const NString* Attribute(const NXMLItem& item, const char* name) {
    const int32_t i = NXMLItem::FindAttributeIndex(0, item.AttributeCount() - 1, item.Attributes(), NString(name));
    return i < 0 ? nullptr : &item.AttributeAt(i).value;
}

// No digits read as 0.
inline int32_t ReadInteger(const NXMLItem& item, const char* name, int32_t fallback) {
    const NString* text = Attribute(item, name);
    return text == nullptr ? fallback : int32_t(text->ToInteger(10));
}

// Empty or absent texts keep the fallback.
inline const NString* NonEmptyAttribute(const NXMLItem& item, const char* name) {
    const NString* text = Attribute(item, name);
    return text == nullptr || text->Length() == 0 ? nullptr : text;
}

// A look's colours: empty or absent texts keep the fallback.
inline NColor ReadColor(const NXMLItem& item, const char* name, const NColor& fallback) {
    const NString* text = NonEmptyAttribute(item, name);
    return text == nullptr ? fallback : NColor::FromHexString(*text);
}

// Colours outside the looks: only an absent attribute gives the fallback; an empty text is read as any
// colour text is (no digits: opaque black).
inline NColor ReadPresentColor(const NXMLItem& item, const char* name, const NColor& fallback) {
    const NString* text = Attribute(item, name);
    return text == nullptr ? fallback : NColor::FromHexString(*text);
}

inline NBitmapFill ReadFill(const NXMLItem& item, const char* name, NBitmapFill fallback) {
    const NString* text = NonEmptyAttribute(item, name);
    return text == nullptr ? fallback : NBitmapFill(NEnumTraits<NBitmapFill>::Parse(*text));
}

inline double ReadNumber(const NXMLItem& item, const char* name, double fallback) {
    const NString* text = Attribute(item, name);
    return text == nullptr ? fallback : text->ToDouble();
}

// trunc(v) for integers computed from definition numbers: a value beyond the 32-bit range is limited to
// it and one that is no number counts as 0, where the plain conversion would be undefined.
inline int32_t TruncatedInteger(double v) noexcept {
    if (std::isnan(v)) return 0;
    if (v <= double(INT32_MIN)) return INT32_MIN;
    if (v >= double(INT32_MAX)) return INT32_MAX;
    return int32_t(v);
}

}  // namespace NStyleAttributeReading
