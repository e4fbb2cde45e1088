// Style files on any bytes. The input's first byte chooses the reader, the rest is its input: a style
// library read as the textured style's (its definition, pictures and fonts), the same as the base style's,
// a "Style.cfg" style configuration file applied to a base style (its colours and sizes), or a font
// file as style libraries carry them, sized and rendered. Each reads whole or refuses with NException; a
// refused definition leaves the style's previous one in place.

#include <cmath>
#include <memory>

#include "fuzz/FuzzGuiSupport.h"
#include "fuzz/FuzzSupport.h"
#include "graphics/text/NFont.h"
#include "gui/style/NStyle.h"
#include "product/NGuiStartup.h"
#include "styles/NBaseStyle.h"
#include "styles/NBaseStyleTestStyle.h"
#include "styles/NStyleConfiguration.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

void StyleFilesRead(NBaseStyle& style, const uint8_t* data, size_t size) {
    NMemoryStream stream;
    FuzzSupport::AttachInput(stream, data, size);
    if (FuzzSupport::Refusable([&] { style.LoadResources(stream); }))
        FuzzSupport::Refusable([&] { style.LoadDefinition(nullptr); });
}

void StyleFilesFont(const uint8_t* data, size_t size) {
    NFont font;
    if (!FuzzSupport::Refusable([&] { font.LoadFromMemory(data, static_cast<int32_t>(size)); })) return;
    for (double height : {12.0, -9.0}) {
        if (!FuzzSupport::Refusable([&] { font.SetSize(height, 0.0); })) continue;
        for (char16_t c : {u'A', u'g', u'0', u' ', u'\u00e9', u'\u4e2d', u'\ufffd'}) {
            const NGlyph& glyph = font.GetGlyph(c);
            (void)glyph;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > FuzzSupport::MaxInput) return -1;
    FuzzGuiSupport::System();
    const uint8_t* rest = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 4) {
    case 0: {
        NTexturedStyle style;
        StyleFilesRead(style, rest, length);
        break;
    }
    case 1: {
        NBaseStyleTestStyle style;
        StyleFilesRead(style, rest, length);
        break;
    }
    case 2: {
        static const NString path = StyleConfigurationPath(FuzzSupport::ProcessFolder("stylecfg"));
        FuzzSupport::WriteFile(path, rest, length);
        NStyleConfigurationItem item;
        LoadStyleConfigurationFile(path, item);
        NBaseStyleTestStyle style;
        FuzzSupport::Refusable([&] { style.LoadConfiguration(item); });
        break;
    }
    default: StyleFilesFont(rest, length); break;
    }
    FuzzGuiSupport::Settle();
    return 0;
}
