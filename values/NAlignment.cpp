#include "values/NAlignment.h"

#include "core/text/NStringList.h"

uint8_t NAlignment::Parse(const NString& text) {
    static const struct {
        const char* name;
        uint8_t bits;
    } names[] = {{"left", Left}, {"right", Right}, {"top", Top}, {"bottom", Bottom}};
    NStringList pieces;
    text.Split(u',', pieces);
    uint8_t bits = 0;
    for (int32_t i = 0; i < pieces.Count(); ++i) {
        NString piece = pieces[i];
        piece.Trim();
        for (const auto& n : names)
            if (piece.CompareNoCase(NString(n.name)) == 0) bits |= n.bits;
    }
    return bits;
}
