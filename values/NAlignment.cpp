#include "values/NAlignment.h"

#include "core/text/NStringList.h"

namespace NAlignment {

uint8_t Parse(const NString& text) {
    struct Word {
        const char* name;
        uint8_t bit;
    };
    static constexpr Word words[] = {{"left", Left}, {"right", Right}, {"top", Top}, {"bottom", Bottom}};
    NStringList parts;
    text.Split(u',', parts);
    uint8_t value = 0;
    for (int32_t i = 0; i < parts.Count(); ++i) {
        NString part = parts[i];
        part.Trim();
        for (const Word& word : words)
            if (part.CompareNoCase(NString(word.name)) == 0) value |= word.bit;
    }
    return value;
}

}  // namespace NAlignment
