#include "styles/NDrawingEnumNames.h"

#include "core/NException.h"
#include "core/text/format/NFormatter.h"

namespace {
const char* const ColorOpNames[NColorOpCount] = {
    "None",
    "Alphablend",
    "Modulate",
    "Copy",
    "Overlay",
    "Color",
    "Invert",
    "Add",
    "Subtract",
    "Lighten",
    "Darken",
    "Difference",
    "IncContrast",
    "DecContrast",
    "LightenByContrast",
    "DarkenByContrast",
    "AddAndOverflow",
};
const char* const BitmapFillNames[4] = {"Stretch", "HPattern", "VPattern", "Pattern"};
const NEnumNameTable ColorOpTable(ColorOpNames, NColorOpCount);
const NEnumNameTable BitmapFillTable(BitmapFillNames, 4);

[[noreturn]] void ThrowUnknown(const char* format, const NString& text) {
    NThrowGeneral(NFormatter(TranslateText(format)).AddString(text).GetResult());
}
}  // namespace

NString NEnumTraits<NColorOp>::GetName(int32_t value) { return ColorOpTable.GetName(value); }

int32_t NEnumTraits<NColorOp>::Parse(const NString& text) {
    if (text.Length() == 0) return int32_t(NColorOp::Alphablend);
    const int32_t value = ColorOpTable.Find(text);
    if (value < 0) ThrowUnknown("Invalid NColorOp identifier to parse ({0}).", text);
    return value;
}

NString NEnumTraits<NBitmapFill>::GetName(int32_t value) { return BitmapFillTable.GetName(value); }

int32_t NEnumTraits<NBitmapFill>::Parse(const NString& text) {
    const int32_t value = BitmapFillTable.Find(text);
    if (value < 0) ThrowUnknown("Invalid NBitmapFill identifier to parse ({0}).", text);
    return value;
}
