#pragma once
// Test support for STML: a text dump of a document's tree and parse state,
// and a bitmap drawer that answers the style queries with DejaVu fonts, a
// colour table, solid test icons, metrics and scaling of its own. Test code only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/NUnicode.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "graphics/text/NFont.h"
#include "graphics/text/NFontTestSupport.h"
#include "gui/stml/NSTML.h"

namespace NSTMLTestSupport {

inline std::string Utf8(const NString& text) {
    NDataBlockHolder bytes = text.ToUTF8(false);
    if (bytes.Get() == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(bytes.Get()->data), static_cast<size_t>(bytes.Get()->size));
}

std::string Dump(const NSTMLItem& item);

inline std::string DumpItems(const NSTMLItemList& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ' ';
        out += Dump(*item);
    }
    return out;
}

// Item fields that differ from their defaults, in brackets.
inline std::string ItemFields(const NSTMLItem& item) {
    std::string out;
    if (item.invert) out += " invert";
    if (item.fillAlpha != 0) out += " fillalpha" + std::to_string(item.fillAlpha);
    if (item.fillColor != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " fill%08X", item.fillColor);
        out += hex;
    }
    return out;
}

// Paragraph: P<alignment>[s for single line]( runs ) with each run as "text"
// followed by /f<font> /c<colour> /a<alpha> /inv where they differ from
// -1, -1, 255, off; an object run shows the object.
// Row: TR<fields>[ cells ], cell: TD<fields>{ items }, objects IMG<kind>:<id>,
// HLINE, RECT, IND.
inline std::string Dump(const NSTMLItem& item) {
    if (auto* paragraph = dynamic_cast<const NSTMLParagraph*>(&item)) {
        std::string out = "P" + std::to_string(paragraph->flags & 3);
        if ((paragraph->flags & NSTMLParagraph::SingleLineFlag) != 0) out += "s";
        out += ItemFields(item) + "(";
        bool first = true;
        for (const auto& run : paragraph->runs) {
            if (!first) out += '|';
            first = false;
            if (run.object != nullptr)
                out += Dump(*run.object);
            else
                out += '"' + NSTMLTestSupport::Utf8(run.text) + '"';
            if (run.font != -1) out += "/f" + std::to_string(run.font);
            if (run.color != -1) out += "/c" + std::to_string(run.color);
            if (run.alpha != 255) out += "/a" + std::to_string(run.alpha);
            if (run.inverse) out += "/inv";
        }
        return out + ")";
    }
    if (auto* row = dynamic_cast<const NSTMLTableRow*>(&item)) {
        std::string out = "TR";
        if (row->heightKind != 0 || row->heightValue != 0)
            out += " h" + std::to_string(row->heightKind) + ":" + std::to_string(row->heightValue);
        if (row->padding != 0) out += " pad" + std::to_string(row->padding);
        if (row->border != 0) out += " border" + std::to_string(row->border);
        if (row->cellSpaces != 0) out += " spaces" + std::to_string(row->cellSpaces);
        out += "[";
        bool first = true;
        for (const auto& cell : row->cells) {
            if (!first) out += ' ';
            first = false;
            out += Dump(*cell);
        }
        return out + "]";
    }
    if (auto* cell = dynamic_cast<const NSTMLTableCell*>(&item)) {
        std::string out = "TD";
        if (cell->widthKind != 1 || cell->widthValue != 0)
            out += " w" + std::to_string(cell->widthKind) + ":" +
                   std::to_string(cell->widthKind == 2 ? cell->widthMetric : cell->widthValue);
        if (cell->padding != 2) out += " pad" + std::to_string(cell->padding);
        if (cell->border != 0) out += " border" + std::to_string(cell->border);
        if (cell->valign != 0) out += " valign" + std::to_string(cell->valign);
        if (cell->autosize) out += " auto";
        return out + ItemFields(item) + "{" + DumpItems(cell->items) + "}";
    }
    if (auto* image = dynamic_cast<const NSTMLImage*>(&item))
        return "IMG" + std::to_string(image->kind) + ":" + std::to_string(image->id);
    if (dynamic_cast<const NSTMLLine*>(&item)) return "HLINE";
    if (dynamic_cast<const NSTMLRectangle*>(&item)) return "RECT";
    if (dynamic_cast<const NSTMLIndicator*>(&item)) return "IND";
    if (auto* container = dynamic_cast<const NSTMLContainer*>(&item)) return "C{" + DumpItems(container->items) + "}";
    return "?";
}

// The tree, then the parse state: the three stacks, the inverse depth, the
// current container (doc, cell or none), open rows and tag sets.
inline std::string DumpState(const NSTML& document) {
    std::string out = " font[";
    for (int32_t i = 0; i < document.fontStack.Count(); ++i)
        out += (i ? "," : "") + std::to_string(document.fontStack[i]);
    out += "] color[";
    for (int32_t i = 0; i < document.colorStack.Count(); ++i)
        out += (i ? "," : "") + std::to_string(document.colorStack[i]);
    out += "] alpha[";
    for (int32_t i = 0; i < document.alphaStack.Count(); ++i)
        out += (i ? "," : "") + std::to_string(document.alphaStack[i]);
    out += "] inv" + std::to_string(document.inverseDepth);
    const NSTMLContainer* current = document.currentContainer;
    out += current == nullptr ? " in:none" : current == &document ? " in:doc" : " in:cell";
    out += " rows" + std::to_string(document.rowStack.Count());
    out += " sets" + std::to_string(document.tagSets.Count());
    return out;
}

// A drawer of a bitmap that answers the style queries. Fonts: DejaVu Sans
// at 12 pixels (normal, italic and small at 9 pixels too), DejaVu Sans Bold
// at 12, and Sans at 14, 16, 18, 20 for the large fonts; -1 is the normal
// font. Colours: a table of eight. Icons: the bullets (44 to 46) are solid
// squares of 6, 8 and 10 pixels in three colours, icon 0 a 16 by 16 square;
// the others have no pixels. Standard bitmaps are 24 by 24 squares.
class StyleDrawer : public NDrawerToNBitmap {
public:
    static constexpr NColor Colors[8] = {
        NColor{0x20, 0x20, 0x20, 255},  // text: near black (blue, green, red, alpha)
        NColor{0x80, 0x80, 0x80, 255},  // shape
        NColor{0xD0, 0x90, 0x30, 255},  // highlight
        NColor{0xF0, 0xF0, 0xF0, 255},  // light
        NColor{0x40, 0x40, 0x40, 255},  // dark
        NColor{0x00, 0x00, 0xFF, 255},  // red
        NColor{0x00, 0xC0, 0x00, 255},  // green
        NColor{0xFF, 0x00, 0x00, 255},  // blue
    };
    static constexpr NColor BulletColors[3] = {NColor{0, 0, 255, 255}, NColor{0, 160, 0, 255}, NColor{200, 0, 0, 255}};

    explicit StyleDrawer(NBitmap& target) : NDrawerToNBitmap(target) {
        const std::vector<uint8_t> sans = NFontTestSupport::ReadFile(NFontTestSupport::DejaVuPath("DejaVuSans.ttf"));
        const std::vector<uint8_t> bold =
            NFontTestSupport::ReadFile(NFontTestSupport::DejaVuPath("DejaVuSans-Bold.ttf"));
        const int32_t sizes[8] = {12, 12, 12, 9, 14, 16, 18, 20};
        for (int32_t i = 0; i < 8; ++i) {
            fonts_[i] = std::make_unique<NFont>();
            const std::vector<uint8_t>& bytes = i == 1 ? bold : sans;
            fonts_[i]->LoadFromMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
            fonts_[i]->SetSize(-sizes[i], -sizes[i]);
        }
        for (int32_t i = 0; i < 3; ++i) MakeSquare(icons_[44 + i], 6 + 2 * i, BulletColors[i]);
        MakeSquare(icons_[0], 16, NColor{0, 0, 0, 255});
        for (auto& bitmap : bitmaps_) MakeSquare(bitmap, 24, NColor{128, 0, 128, 255});
    }

    static void MakeSquare(NBitmap& bitmap, int32_t side, NColor color) {
        bitmap.Resize(NVector2DT<int>{side, side}, false);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) bitmap.PixelAt(x, y) = color;
    }

    NFont& GetFont(int32_t index) override {
        if (fontOverride != nullptr) return *fontOverride;
        return *fonts_[index >= 0 && index < 8 ? index : 0];
    }
    // Records where glyph masks go, then draws them.
    void AlphaMask(NRect dest, const NAlphaMask& mask, NVector2DT<int> sourcePosition, const NColor& colour,
                   NColorOp op) override {
        masks.push_back(dest);
        NDrawerToNBitmap::AlphaMask(dest, mask, sourcePosition, colour, op);
    }
    NColor GetColor(int32_t index) override { return index >= 0 && index < 8 ? Colors[index] : Colors[0]; }
    NColor GetRawColor(int32_t index) override { return GetColor(index); }
    NBitmap& GetStyleBitmap(int32_t index) override { return icons_[index >= 0 && index < 65 ? index : 1]; }
    NBitmap& GetStyleExtraBitmap(int32_t index) override { return bitmaps_[index >= 0 && index < 5 ? index : 0]; }
    uint32_t GetStateAlpha() override { return stateAlpha; }
    int32_t ScaleX(int32_t value) override { return value * scale; }
    int32_t ScaleY(int32_t value) override { return value * scale; }
    // Metric m is 100 + m, except "maxstdiconsizex" (19), which is 20.
    int32_t GetMetric(int32_t index) override { return index == 19 ? 20 : 100 + index; }
    uint8_t GetFlags() override { return flags_; }
    void SetFlags(int32_t flags) override { flags_ = static_cast<uint8_t>(flags); }

    uint32_t stateAlpha = 255;
    int32_t scale = 1;
    // Every font query answers this font when it is set.
    NFont* fontOverride = nullptr;
    std::vector<NRect> masks;

private:
    std::unique_ptr<NFont> fonts_[8];
    NBitmap icons_[65];
    NBitmap bitmaps_[5];
    uint8_t flags_ = 1;
};

}  // namespace NSTMLTestSupport
