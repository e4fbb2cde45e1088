#pragma once
// The text names of the drawing layer's colour operations and bitmap layouts, as style definitions
// write them. (The drawing layer lies below the value types, so their names live here.)

#include "graphics/NColor.h"
#include "graphics/drawing/NDrawer.h"
#include "values/NValueEnum.h"

template <>
struct NEnumTraits<NColorOp> {
    static constexpr int32_t Count = NColorOpCount;
    // "None" ... "AddAndOverflow"; the empty text outside the table.
    static NString GetName(int32_t value);
    // Case ignored; an empty text gives Alphablend, an unknown name throws "Invalid NColorOp identifier
    // to parse ({0})." (code 0).
    static int32_t Parse(const NString& text);
};

template <>
struct NEnumTraits<NBitmapFill> {
    static constexpr int32_t Count = 4;
    // "Stretch", "HPattern", "VPattern", "Pattern"; the empty text outside the table.
    static NString GetName(int32_t value);
    // Case ignored; any other text throws "Invalid NBitmapFill identifier to parse ({0})." (code 0).
    static int32_t Parse(const NString& text);
};
