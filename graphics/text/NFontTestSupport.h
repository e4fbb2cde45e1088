#pragma once
// Test fonts: a font of fixed metrics that renders without FreeType, and the
// DejaVu faces of the tests (Debian's fonts-dejavu-core) copied into a fonts
// folder of the tests' own. Test code only.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/text/NFont.h"
#include "streams/NStdFileStream.h"

namespace NFontTestSupport {

// Glyphs of given advances (10 unless set), ascent 8, descent 2, line height
// 10; each glyph with a mask has a solid block of its advance minus one by
// the ascent. Records the characters it renders.
class FixedFont : public NFont {
public:
    FixedFont() { SetMetrics(8, 2, 10); }
    void SetLineMetrics(int32_t ascent, int32_t descent, int32_t lineHeight) {
        SetMetrics(ascent, descent, lineHeight);
    }

    void RenderGlyph(char16_t character, NGlyph& glyph) override {
        rendered.push_back(character);
        auto found = advances.find(character);
        glyph.advanceX = found != advances.end() ? found->second : 10;
        glyph.advanceY = 0;
        glyph.left = 0;
        glyph.top = 0;
        glyph.filled = true;
        if (character > 32 && glyph.advanceX > 1) {
            glyph.mask = std::make_unique<NAlphaMask>();
            glyph.mask->SetSize(glyph.advanceX - 1, Ascent());
            for (int32_t y = 0; y < Ascent(); ++y)
                for (int32_t x = 0; x < glyph.advanceX - 1; ++x) glyph.mask->Set(x, y, 255);
            glyph.mask->BuildSpans();
        }
    }

    std::map<char16_t, int32_t> advances;
    std::vector<char16_t> rendered;
};

// Where Debian puts the DejaVu faces; the same path reaches them under Wine
// (its drive Z: is the root).
inline NString DejaVuPath(const char* file) { return NString("/usr/share/fonts/truetype/dejavu/") + NString(file); }

inline std::vector<uint8_t> ReadFile(const NString& path) {
    NStdFileStream in(path, NStdFileStream::OpenRead);
    std::vector<uint8_t> bytes(static_cast<size_t>(in.GetSize()));
    if (!bytes.empty()) in.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

inline void WriteFile(const NString& path, const void* data, int32_t size) {
    NStdFileStream out(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    out.Write(data, size);
}

// A fonts folder with a non-ASCII name holding DejaVu Sans, Sans Bold and
// Serif, DejaVu Sans Mono under a non-ASCII file name, and a text file. The
// first call makes it and hands it to NFont as the system fonts folder
// (before anything builds the list); it is removed when the tests end.
class SystemFontsFolder : public ::testing::Environment {
public:
    static const NString& Path() {
        static SystemFontsFolder* made = [] {
            auto* environment = new SystemFontsFolder();
            ::testing::AddGlobalTestEnvironment(environment);  // gtest owns and deletes it
            environment->Make();
            return environment;
        }();
        return made->path_;
    }
    // A text long enough for FreeType to see that it is no font (of fewer
    // than 128 bytes, its drivers report a read beyond the end instead).
    static const char* NotAFont() {
        return "This folder holds the fonts of the tests.\n"
               "DejaVu Sans, DejaVu Sans Bold and DejaVu Serif keep their names;\n"
               "DejaVu Sans Mono is stored under a name that is not ASCII.\n"
               "This file is no font and must be left out of the font list.\n";
    }
    // Name of the Sans Mono copy.
    static NString MonoCopyName() { return NString(u"Schrift \u00C4\u00F6\u00DF \u5B57.ttf"); }

    void TearDown() override {
        if (!path_.IsEmpty() && NFile::Exists(path_)) NFile::ForEachInTree(path_, NFile::DeleteTreeEntry, 0, false);
    }

private:
    void Make() {
        NString base = NFile::GetSystemPath(15) + NString("/") + NString(u"qd-schriftarten-\u00FC-") +
                       NString::FormatInteger(Random(), 16);
        NFile::CreatePath(base);
        path_ = base;
        auto copy = [&](const char* from, const NString& to) {
            std::vector<uint8_t> bytes = ReadFile(DejaVuPath(from));
            WriteFile(path_ + NString("/") + to, bytes.data(), static_cast<int32_t>(bytes.size()));
        };
        copy("DejaVuSans.ttf", "DejaVuSans.ttf");
        copy("DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf");
        copy("DejaVuSerif.ttf", "DejaVuSerif.ttf");
        copy("DejaVuSansMono.ttf", MonoCopyName());
        WriteFile(path_ + NString("/readme.txt"), NotAFont(), int32_t(std::strlen(NotAFont())));
        NFont::SetSystemFontsFolder(path_);
    }
    static int64_t Random() {
        // Distinct per process: the address of a stack object and the clock.
        int local = 0;
        return static_cast<int64_t>(
                   (reinterpret_cast<uintptr_t>(&local) >> 4) ^
                   static_cast<uintptr_t>(std::chrono::steady_clock::now().time_since_epoch().count())) &
               0xFFFFFFF;
    }

    NString path_;
};

// FreeType used directly, on a library of the test's own: the reference the
// font must agree with.
class ReferenceFace {
public:
    explicit ReferenceFace(const char* file) : bytes_(ReadFile(DejaVuPath(file))) {
        EXPECT_EQ(FT_Init_FreeType(&library_), 0);
        EXPECT_EQ(FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_), 0);
    }
    ~ReferenceFace() {
        FT_Done_Face(face_);
        FT_Done_FreeType(library_);
    }
    // The size as NFont::SetSize sets it.
    void SetSize(double height, double width) {
        if (height >= 0 && width >= 0) {
            ASSERT_EQ(FT_Set_Char_Size(face_, FT_F26Dot6(width * 64), FT_F26Dot6(height * 64), 0, 0), 0);
        } else {
            ASSERT_EQ(FT_Set_Pixel_Sizes(face_, FT_UInt(-width), FT_UInt(-height)), 0);
        }
    }
    void SetTransform(FT_Fixed xx, FT_Fixed xy) {
        FT_Matrix m{xx, xy, 0, 0x10000};
        FT_Set_Transform(face_, &m, nullptr);
    }
    int32_t Ascent() const { return int32_t(face_->size->metrics.ascender / 64); }
    int32_t LineHeight() const {
        const FT_Size_Metrics& m = face_->size->metrics;
        return std::max(int32_t(m.height / 64), Ascent() + int32_t(m.descender / -64));
    }
    FT_Face Face() const { return face_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // The font's glyph of c must be FreeType's own rendering, byte for byte, with its placement.
    void ExpectSameGlyph(NFont& font, char16_t c) {
        SCOPED_TRACE(testing::Message() << "character " << int(c));
        ASSERT_EQ(FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT), 0);
        const FT_GlyphSlot slot = face_->glyph;
        const NGlyph& g = font.GetGlyph(c);
        EXPECT_TRUE(g.filled);
        EXPECT_EQ(g.advanceX, slot->advance.x / 64);
        EXPECT_EQ(g.advanceY, slot->advance.y / 64);
        const FT_Bitmap& b = slot->bitmap;
        if (b.width == 0 || b.rows == 0) {
            EXPECT_EQ(g.mask, nullptr);
            return;
        }
        EXPECT_EQ(g.left, slot->bitmap_left);
        EXPECT_EQ(g.top, Ascent() - slot->bitmap_top);
        ASSERT_NE(g.mask, nullptr);
        ASSERT_EQ(g.mask->Width(), int32_t(b.width));
        ASSERT_EQ(g.mask->Height(), int32_t(b.rows));
        int32_t differing = 0;
        for (int32_t y = 0; y < int32_t(b.rows); ++y)
            for (int32_t x = 0; x < int32_t(b.width); ++x) differing += g.mask->Get(x, y) != b.buffer[y * b.pitch + x];
        EXPECT_EQ(differing, 0);
        ASSERT_NE(g.mask->Spans(), nullptr);
    }

private:
    std::vector<uint8_t> bytes_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

}  // namespace NFontTestSupport
