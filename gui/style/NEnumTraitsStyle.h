#pragma once
// Names of the style enumerations for NValueEnum: the identifiers that style definitions, control
// definitions and rich-text attributes use. Every parser ignores case (and accents, as NEnumNameTable does);
// an empty or unknown name gives 0.

#include "gui/style/NStyleTypes.h"
#include "values/NValueEnum.h"

// The traits of an enumeration named by one table.
template <int32_t N, const NEnumNameTable& Table>
struct NEnumTraitsOfTable {
    static constexpr int32_t Count = N;
    static NString GetName(int32_t value) { return Table.GetName(value); }
    static int32_t Parse(const NString& text) { return Table.Parse(text); }
};

// "empty", "nobackground", "window", "panel", ... "menubar".
extern const NEnumNameTable NControlTypeNames;
// "none", "small", "normal", "large".
extern const NEnumNameTable NCaptionTypeNames;
// "text", "shape", "highlight", "light", "dark", "red", "green", "blue".
extern const NEnumNameTable NStdColorNames;
// "normal", "bold", "italic", "small", "large1" to "large4".
// Also known as NStdFont::ParseIdentifier (Parse of this table).
extern const NEnumNameTable NStdFontNames;
// "arrow", "wait", ... "hollow".
extern const NEnumNameTable NStdCursorNames;
// "yes", "no", "notice", "question", "exclamation".
// Also known as NStdBitmap::ParseIdentifier (Parse of this table).
extern const NEnumNameTable NStdBitmapNames;
// "left", "right", ... "phone" (52), then "control" to "shortcut" (64). The style's icon table holds the
// first 53; the later names are icons that menus and rich text may still name.
// Also known as NStdIcon::ParseIdentifier (Parse of this table).
extern const NEnumNameTable NStdIconNames;
// "deflayoutspace", ... "windowbordersizey".
extern const NEnumNameTable NStyleMetricNames;
// "off", "on", "grayed".
extern const NEnumNameTable NCheckBoxStateNames;
// "none", "ok", "cancel", "yes", "no".
extern const NEnumNameTable NModalValueNames;
// "Left", "Center", "Right".
extern const NEnumNameTable NHorizontalObjectLayoutNames;
// "Top", "Center", "Bottom", "Stretch".
extern const NEnumNameTable NVerticalObjectLayoutNames;

template <>
struct NEnumTraits<NControlType> : NEnumTraitsOfTable<NControlTypeCount, NControlTypeNames> {};
template <>
struct NEnumTraits<NCaptionType> : NEnumTraitsOfTable<NCaptionTypeCount, NCaptionTypeNames> {};
template <>
struct NEnumTraits<NStdColor> : NEnumTraitsOfTable<NStdColorCount, NStdColorNames> {};
template <>
struct NEnumTraits<NStdCursor> : NEnumTraitsOfTable<NStdCursorCount, NStdCursorNames> {};
template <>
struct NEnumTraits<NStdBitmap> : NEnumTraitsOfTable<NStdBitmapCount, NStdBitmapNames> {};
template <>
struct NEnumTraits<NStdIcon> : NEnumTraitsOfTable<NStdIconCount, NStdIconNames> {};
template <>
struct NEnumTraits<NStyleMetric> : NEnumTraitsOfTable<NStyleMetricCount, NStyleMetricNames> {};
template <>
struct NEnumTraits<NCheckBoxState> : NEnumTraitsOfTable<NCheckBoxStateCount, NCheckBoxStateNames> {};
template <>
struct NEnumTraits<NModalValue> : NEnumTraitsOfTable<NModalValueCount, NModalValueNames> {};
template <>
struct NEnumTraits<NHorizontalObjectLayout>
    : NEnumTraitsOfTable<NHorizontalObjectLayoutCount, NHorizontalObjectLayoutNames> {};
template <>
struct NEnumTraits<NVerticalObjectLayout> : NEnumTraitsOfTable<NVerticalObjectLayoutCount, NVerticalObjectLayoutNames> {
};

template <>
struct NEnumTraits<NStdFont> : NEnumTraitsOfTable<NStdFontCount, NStdFontNames> {
    // "Normal", "Bold", "Italic", "Small", "Large 1" to "Large 4".
    static NString GetDisplayName(int32_t value);
    // Takes the identifiers and the display names alike.
    static int32_t Parse(const NString& text);
};
