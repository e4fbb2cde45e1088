#pragma once
// Test helpers of the base style: a concrete style over NBaseStyle with fixed borders and captions, the
// test style libraries made by styles/tools/make_style_libraries.py, and a snapshot of everything a
// definition load fills.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/text/NFont.h"
#include "streams/NStdFileStream.h"
#include "styles/NBaseStyle.h"
#include "styles/NBaseStyleTestStyle.h"
#include "styles/NStyleFiles.h"

namespace NBaseStyleTestSupport {

using VectorStyle = NBaseStyleTestStyle;

// The message of the NException an action throws, or "no failure".
inline std::string MessageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const NException& e) {
        return NStringTestSupport::Escaped(e.Message());
    }
    return "no failure";
}

// A style reading its library from a folder by the configured name, as the textured style does; its
// configuration carries the name.
class FileStyle : public VectorStyle {
public:
    NString folder;
    NString currentName;
    void LoadConfiguration(NStyleConfigurationItem& item) override {
        LoadStyleFileConfiguration(*this, item, folder, NString("Default"), currentName);
    }
    void SaveConfiguration(NStyleConfigurationItem& item) override {
        VectorStyle::SaveConfiguration(item);
        item.SetAttribute(NString("Style"), currentName);
    }
};

// The file of a test style library ("Minimal", "VectorTest", ...).
inline NString TestStylePath(const char* name) {
    return NString(QD_TEST_STYLES_DIR "/") + NString(name) + NString(".nrf");
}

inline void LoadTestLibrary(NBaseStyle& style, const char* name) {
    NStdFileStream file(TestStylePath(name), NStdFileStream::OpenRead);
    style.LoadResources(file);
}

// System fonts are looked up in a folder of this process holding copies of Debian's DejaVu Sans (set
// before anything builds the font list; the folder goes when the process ends).
inline void UseTestFonts() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            path = std::filesystem::temp_directory_path() /
                   ("qd_style_fonts_" + std::to_string(reinterpret_cast<uintptr_t>(this) & 0xFFFFFF) + "_" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFF));
            std::filesystem::create_directories(path);
            for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
                std::filesystem::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + file, path / file,
                                           std::filesystem::copy_options::overwrite_existing);
            NFont::SetSystemFontsFolder(NString::CopyText(path.generic_string().c_str()));
        }
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static Folder folder;
}

// The font has the metrics of DejaVu Sans at that size, read independently from the font file.
inline void ExpectFontSize(const NFont& font, double size) {
    NFont reference;
    NFontDescriptor descriptor;
    descriptor.filePath = NString("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    reference.LoadFromDescriptor(descriptor);
    reference.SetSize(size, 0.0);
    EXPECT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.Ascent(), reference.Ascent()) << "size " << size;
    EXPECT_EQ(font.LineHeight(), reference.LineHeight()) << "size " << size;
}

// Every value a definition load fills, and the addresses of the objects it fills them into.
struct StyleSnapshot {
    std::vector<int64_t> values;
    std::vector<const void*> addresses;
    friend bool operator==(const StyleSnapshot&, const StyleSnapshot&) = default;
    size_t size() const noexcept { return values.size(); }
};

inline void PrintTo(const StyleSnapshot& s, std::ostream* out) { *out << s.values.size() << " values"; }

inline void AddPicture(StyleSnapshot& s, const NBitmap* b) {
    s.addresses.push_back(b);
    s.values.push_back(b->Width());
    s.values.push_back(b->Height());
    s.values.push_back(b->Pixels() != nullptr && b->Width() > 0 ? b->PixelAt(0, 0).Word() : -1);
}

inline StyleSnapshot Snapshot(NBaseStyle& style) {
    StyleSnapshot s;
    NControl* none = nullptr;
    for (int32_t i = 0; i < NStdColorCount; ++i) {
        NColor c;
        s.values.push_back(style.GetColor(c, NStdColor(i), none, 0).Word());
    }
    for (int32_t i = 0; i < NStyleMetricCount; ++i) s.values.push_back(style.GetMetric(NStyleMetric(i)));
    for (float a : {style.DisabledAlpha(), style.FocusedAlpha(), style.HighlightedAlpha(), style.ClickedAlpha()})
        s.values.push_back(int64_t(a * 1000));
    for (int32_t i = 0; i < NBaseStyle::MainColorCount; ++i) s.values.push_back(style.GetMainColor(i).Word());
    s.values.push_back(style.GetIconColor().Word());
    s.values.push_back(int64_t(style.GetResizeX() * 1000));
    s.values.push_back(int64_t(style.GetResizeY() * 1000));
    for (int32_t t = 0; t < NControlTypeCount; ++t) {
        s.values.push_back(style.DefaultSizeOf(NControlType(t))->x);
        s.values.push_back(style.DefaultSizeOf(NControlType(t))->y);
        s.values.push_back(style.MinimalSizeOf(NControlType(t))->x);
        s.values.push_back(style.MinimalSizeOf(NControlType(t))->y);
        s.values.push_back(style.ContentRenderingOf(NControlType(t))->invert);
        s.values.push_back(style.ContentRenderingOf(NControlType(t))->textShadowAlpha);
    }
    for (int32_t i = 0; i < NStdFontCount; ++i) {
        NFont* f = style.GetFont(NStdFont(i), none, 0);
        s.addresses.push_back(f);
        s.values.push_back(f->IsLoaded());
        s.values.push_back(f->LineHeight());
        s.values.push_back(f->Ascent());
        s.values.push_back(f->Spacing());
        s.values.push_back(f->styleFlags);
    }
    for (int32_t i = 0; i < NBaseStyle::IconCount; ++i) AddPicture(s, style.GetStdIcon(NStdIcon(i), none, 0));
    for (int32_t i = 0; i < NStdBitmapCount; ++i) AddPicture(s, style.GetStdBitmap(NStdBitmap(i), none, 0));
    for (int32_t i = 0; i < NStdCursorCount; ++i) {
        NCursor* c = style.GetCursor(NStdCursor(i));
        s.addresses.push_back(c);
        AddPicture(s, c->Picture());
        s.values.push_back(c->hotSpotX);
        s.values.push_back(c->hotSpotY);
        s.values.push_back(c->alphaThreshold);
    }
    return s;
}

// Fonts and pictures are new objects after every load: compare what they hold only.
inline void DropAddresses(StyleSnapshot& s) { s.addresses.clear(); }

}  // namespace NBaseStyleTestSupport
