// Text drawing: a paragraph of 2,000 characters in DejaVu Sans 12 drawn into a 640 x 480 bitmap with
// Alphablend, its glyphs already cached, in glyphs per second (characters, spaces and line feeds
// included). Peers: FreeType rendering every glyph and a plain blend loop (no cache: more work), and
// pixman's glyph cache compositing the same glyph masks at positions worked out beforehand
// (premultiplied OVER; no layout: less work).

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <string>
#include <vector>

#include "core/files/NFile.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/text/NFont.h"
#include "graphics/raster/NTextKernels.h"

#if QD_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

const char* const FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t Width = 640, Height = 480;
const NColor Colour{30, 60, 200, 230};

std::u16string Paragraph() {
    const char* words[] = {"signal", "band",       "ring",   "modulator", "crossover", "gain",
                           "phase",  "oscillator", "shape",  "depth",     "mix",       "preset",
                           "editor", "host",       "filter", "Quick,",    "fox!"};
    std::u16string text;
    int32_t column = 0;
    for (int32_t i = 0; text.size() < 2000; ++i) {
        const char* w = words[(i * 7) % 17];
        const int32_t n = int32_t(std::strlen(w));
        if (column + n > 72) {
            text += u'\n';
            column = 0;
        } else if (column > 0) {
            text += u' ';
            ++column;
        }
        for (int32_t k = 0; k < n; ++k) text += char16_t(w[k]);
        column += n;
    }
    text.resize(2000);
    return text;
}

bool HaveFont(benchmark::State& state) {
    if (NFile::Exists(FontPath)) return true;
    state.SkipWithError("not run: DejaVu Sans (fonts-dejavu-core) is not installed");
    return false;
}

void Fill(NBitmap& b) {
    b.Resize(NVector2DT<int>{Width, Height}, false);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x) b.PixelAt(x, y) = NColor{200, 200, 200, 255};
}

void BM_GlyphRun_Ours(benchmark::State& state) {
    if (!HaveFont(state)) return;
    NFontDescriptor file;
    file.filePath = FontPath;
    NFont font;
    font.LoadFromDescriptor(file);
    font.SetSize(12, 0);
    const std::u16string text = Paragraph();
    const NString string(text.c_str());
    NBitmap b;
    Fill(b);
    TextKernel<NColorOp::Alphablend>(b, NRect{0, 0, Width - 1, Height - 1}, string, font, 0,
                                     Colour);  // fills the cache
    for (auto _ : state) {
        TextKernel<NColorOp::Alphablend>(b, NRect{0, 0, Width - 1, Height - 1}, string, font, 0, Colour);
        benchmark::DoNotOptimize(b.Pixels());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_GlyphRun_Ours);

void BM_GlyphRun_FreeType(benchmark::State& state) {
    if (!HaveFont(state)) return;
    state.SetLabel("renders every glyph: no cache");
    FT_Library library;
    FT_Face face;
    FT_Init_FreeType(&library);
    FT_New_Face(library, FontPath, 0, &face);
    FT_Set_Char_Size(face, 0, 12 * 64, 0, 0);
    const int32_t ascent = int32_t(face->size->metrics.ascender / 64);
    const int32_t lineHeight =
        std::max(int32_t(face->size->metrics.height / 64), ascent + int32_t(face->size->metrics.descender / -64));
    const std::u16string text = Paragraph();
    NBitmap b;
    Fill(b);
    for (auto _ : state) {
        int32_t penX = 0, lineY = 0;
        for (char16_t c : text) {
            if (c == u'\n') {
                penX = 0;
                lineY += lineHeight;
                continue;
            }
            FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT);
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& m = slot->bitmap;
            const int32_t left = penX + slot->bitmap_left, top = lineY + ascent - slot->bitmap_top;
            for (int32_t j = 0; j < int32_t(m.rows); ++j) {
                const int32_t y = top + j;
                if (y < 0 || y >= Height) continue;
                for (int32_t i = 0; i < int32_t(m.width); ++i) {
                    const int32_t x = left + i;
                    const uint32_t w = m.buffer[j * m.pitch + i];
                    if (w == 0 || x < 0 || x >= Width) continue;
                    const uint32_t a = ((Colour.alpha + 1u) * w) >> 8;
                    NColor& p = b.PixelAt(x, y);
                    p.blue = uint8_t((Colour.blue * a + p.blue * (255 - a)) >> 8);
                    p.green = uint8_t((Colour.green * a + p.green * (255 - a)) >> 8);
                    p.red = uint8_t((Colour.red * a + p.red * (255 - a)) >> 8);
                }
            }
            penX += int32_t(slot->advance.x / 64);
        }
        benchmark::DoNotOptimize(b.Pixels());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_GlyphRun_FreeType);

void BM_GlyphRun_Pixman(benchmark::State& state) {
#if QD_HAVE_PIXMAN
    if (!HaveFont(state)) return;
    state.SetLabel("positions worked out beforehand; premultiplied OVER");
    NFontDescriptor file;
    file.filePath = FontPath;
    NFont font;
    font.LoadFromDescriptor(file);
    font.SetSize(12, 0);
    const std::u16string text = Paragraph();
    pixman_glyph_cache_t* cache = pixman_glyph_cache_create();
    std::vector<pixman_glyph_t> glyphs;
    std::vector<std::vector<uint32_t>> storage;
    int32_t penX = 0, lineY = 0;
    pixman_glyph_cache_freeze(cache);
    for (char16_t c : text) {
        if (c == u'\n') {
            penX = 0;
            lineY += font.LineHeight();
            continue;
        }
        const NGlyph& g = font.GetGlyph(c);
        if (g.mask != nullptr) {
            void* key = reinterpret_cast<void*>(uintptr_t(c) + 1);
            const void* entry = pixman_glyph_cache_lookup(cache, &font, key);
            if (entry == nullptr) {
                const int32_t w = g.mask->Width(), h = g.mask->Height(), stride = (w + 3) / 4 * 4;
                storage.emplace_back(size_t(stride * h + 3) / 4);
                auto* bytes = reinterpret_cast<uint8_t*>(storage.back().data());
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) bytes[y * stride + x] = g.mask->Get(x, y);
                pixman_image_t* image =
                    pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(bytes), stride);
                entry = pixman_glyph_cache_insert(cache, &font, key, 0, 0, image);
                pixman_image_unref(image);
            }
            glyphs.push_back(pixman_glyph_t{penX + g.left, lineY + g.top, entry});
        }
        penX += g.advanceX + font.Spacing();
    }
    pixman_glyph_cache_thaw(cache);
    NBitmap b;
    Fill(b);
    pixman_image_t* dest =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, Width, Height, reinterpret_cast<uint32_t*>(b.Pixels()), Width * 4);
    const pixman_color_t colour{uint16_t(Colour.red * 257), uint16_t(Colour.green * 257), uint16_t(Colour.blue * 257),
                                uint16_t(Colour.alpha * 257)};
    pixman_image_t* source = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_composite_glyphs_no_mask(PIXMAN_OP_OVER, source, dest, 0, 0, 0, 0, cache, int(glyphs.size()),
                                        glyphs.data());
        benchmark::DoNotOptimize(b.Pixels());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    pixman_image_unref(source);
    pixman_image_unref(dest);
    pixman_glyph_cache_destroy(cache);
#else
    state.SkipWithError("not run: pixman (libpixman-1-dev) is not installed");
#endif
}
BENCHMARK(BM_GlyphRun_Pixman);

}  // namespace
