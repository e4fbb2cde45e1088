#pragma once
// Names of the style enumerations for NValueEnum: the identifiers that style
// definitions, control definitions and rich-text attributes use. Every parser
// ignores case (and accents, as NEnumNameTable does); an empty or unknown name
// gives 0.

#include "gui/NStyleTypes.h"
#include "values/NValueEnum.h"

template <>
struct NEnumTraits<NControlType> {
    static constexpr int32_t Count = 22;
    // "empty", "nobackground", "window", "panel", ... "menubar".
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NCaptionType> {
    static constexpr int32_t Count = 4;
    // "none", "small", "normal", "large".
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NStdColor> {
    static constexpr int32_t Count = 8;
    // "text", "shape", "highlight", "light", "dark", "red", "green", "blue".
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NStdFont> {
    static constexpr int32_t Count = 8;
    // "normal", "bold", "italic", "small", "large1" to "large4".
    static NString GetName(int32_t value);
    // "Normal", "Bold", "Italic", "Small", "Large 1" to "Large 4".
    static NString GetDisplayName(int32_t value);
    // Takes the identifiers and the display names alike.
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NStdCursor> {
    static constexpr int32_t Count = 14;
    // "arrow", "wait", ... "hollow".
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NStdBitmap> {
    static constexpr int32_t Count = 5;
    // "yes", "no", "notice", "question", "exclamation".
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NStdIcon> {
    // The style's icon table holds the first 53; the later names are icons
    // that menus and rich text may still name.
    static constexpr int32_t Count = 65;
    // "left", "right", ... "phone" (52), then "control" to "shortcut" (64).
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NStyleMetric> {
    static constexpr int32_t Count = 27;
    // "deflayoutspace", ... "windowbordersizey".
    static NString GetName(int32_t value);
    static int32_t Parse(const NString& text);
};
