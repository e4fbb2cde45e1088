#include "graphics/text/NFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/NException.h"
#include "core/containers/NSortedSearch.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NStringList.h"
#include "graphics/bitmaps/NAlphaMask.h"
#include "graphics/text/NTextLayout.h"
#include "streams/NStdFileStream.h"

namespace {

// The one FreeType library of the module. FreeType asks that opening and
// closing faces on a shared library be serialised; everything else works on
// a face, which belongs to one font. Made while the module loads, before
// any thread of ours can ask for a face, and before every other load-time
// global (the earliest initialisation priority): it is released after all
// of them, so fonts held by other static objects close their faces first,
// and a module loaded and unloaded again and again keeps nothing of it.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    std::mutex faceLock;

    FreeTypeLibrary() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeTypeLibrary() {
        if (library != nullptr) FT_Done_FreeType(library);
    }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

FreeTypeLibrary freeTypeLibrary __attribute__((init_priority(101)));

FreeTypeLibrary& Library() { return freeTypeLibrary; }

[[noreturn]] void ThrowFontFileError(FT_Error error) {
    NString message = TranslateText("Invalid file contents. ");
    message +=
        TranslateText(error == FT_Err_Unknown_File_Format ? "Unknown font file format." : "Invalid font file format.");
    NThrowStreamFailure(message);
}

[[noreturn]] void ThrowSizeRefused() { NThrowGeneral(TranslateText("Unable to accept required font size.")); }

// FreeType's reads of a font file, through our own file stream (whose names
// reach the system as Unicode). A count of 0 is a seek: 0 is success.
unsigned long ReadFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    auto* file = static_cast<NStdFileStream*>(stream->descriptor.pointer);
    try {
        file->Seek(static_cast<int64_t>(offset), NStream::FromStart);
        unsigned long done = 0;
        while (done < count) {
            const unsigned long chunk = std::min<unsigned long>(count - done, 0x40000000UL);
            const int32_t got = file->Read(buffer + done, static_cast<int32_t>(chunk));
            if (got <= 0) break;
            done += static_cast<unsigned long>(got);
        }
        return done;
    } catch (...) {
        return count == 0 ? 1 : 0;
    }
}

bool IsPlainStyleName(const char* style) {
    const NString s = NString::CopyText(style);
    return s.CompareNoCase("regular") == 0 || s.CompareNoCase("italic") == 0 || s.CompareNoCase("bold") == 0;
}

struct SystemFontList {
    NObjectList<NFontDescriptor> fonts;
    std::once_flag built;
    std::mutex folderLock;
    NString folder;  // empty: the system's fonts folder
};

SystemFontList& SystemList() {
    static SystemFontList list;
    return list;
}

}  // namespace

// What an open face reads from: a file stream or bytes the font owns. It
// must outlive the face.
struct NFont::FontSource {
    FT_StreamRec stream{};
    NStdFileStream file;
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;

    // Opens a font file for FreeType's stream reads; throws as the file stream.
    static std::unique_ptr<FontSource> FromFile(const NString& path) {
        auto source = std::make_unique<FontSource>();
        source->file.Open(path, NStdFileStream::OpenRead);
        const int64_t size = source->file.GetSize();
        source->stream.base = nullptr;
        source->stream.size = static_cast<unsigned long>(std::min<int64_t>(size, 0x7FFFFFFF));
        source->stream.pos = 0;
        source->stream.descriptor.pointer = &source->file;
        source->stream.read = ReadFontStream;
        source->stream.close = nullptr;  // the source closes its file when it goes
        return source;
    }

    // Copies a font file held in memory.
    static std::unique_ptr<FontSource> FromMemory(const void* data, int32_t size) {
        auto source = std::make_unique<FontSource>();
        if (size > 0) {
            source->bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
            std::memcpy(source->bytes.get(), data, static_cast<size_t>(size));
            source->size = size;
        }
        return source;
    }

    // Opens face 0; the face reads from this source until it is done.
    FT_Error Open(FT_Face* face) {
        FreeTypeLibrary& library = Library();
        std::lock_guard<std::mutex> hold(library.faceLock);
        FT_Open_Args args{};
        if (file.IsOpen()) {
            args.flags = FT_OPEN_STREAM;
            args.stream = &stream;
        } else {
            args.flags = FT_OPEN_MEMORY;
            args.memory_base = bytes.get();
            args.memory_size = size;
        }
        *face = nullptr;
        return FT_Open_Face(library.library, &args, 0, face);
    }
};

namespace {
void DoneFace(FT_Face face) {
    if (face == nullptr) return;
    FreeTypeLibrary& library = Library();
    std::lock_guard<std::mutex> hold(library.faceLock);
    FT_Done_Face(face);
}
}  // namespace

// ---- NGlyph, NFontDescriptor -------------------------------------------------

NGlyph::NGlyph() noexcept = default;
NGlyph::~NGlyph() = default;

NFontDescriptor::~NFontDescriptor() = default;

void NFontDescriptor::SetFromFace(FT_FaceRec_* face) {
    name = NString::CopyText(face->family_name);
    if (face->style_name != nullptr && !IsPlainStyleName(face->style_name)) {
        name += u' ';
        name += NString::CopyText(face->style_name);
    }
    styleFlags = 0;
    if ((face->style_flags & FT_STYLE_FLAG_ITALIC) != 0) styleFlags |= ItalicFlag;
    if ((face->style_flags & FT_STYLE_FLAG_BOLD) != 0) styleFlags |= BoldFlag;
}

int32_t NFontDescriptor::Compare(const NFontDescriptor& a, const NFontDescriptor& b) noexcept {
    const int32_t byName = a.GetName().CompareNoCase(b.GetName());
    if (byName != 0) return byName;
    return (static_cast<int32_t>(a.IsBold()) + a.IsItalic()) - (static_cast<int32_t>(b.IsBold()) + b.IsItalic());
}

// ---- Loading -------------------------------------------------------------------

NFont::NFont() = default;

NFont::~NFont() { Unload(); }

void NFont::ClearGlyphCache() noexcept {
    for (auto& bucket : glyphCache_) bucket.Clear();
    cachedGlyphs_ = 0;
}

void NFont::Unload() noexcept {
    ClearGlyphCache();
    DoneFace(face_);
    face_ = nullptr;
    source_.reset();
}

void NFont::OpenFace(std::unique_ptr<FontSource> source) {
    // The old face's name, style and file go with it: a failed load must not leave a font that is not
    // loaded under the name of one that was.
    name = NString();
    styleFlags = 0;
    filePath = NString();
    FT_Face face = nullptr;
    const FT_Error error = source->Open(&face);
    if (error != 0) ThrowFontFileError(error);
    face_ = face;
    source_ = std::move(source);
    try {
        SetFromFace(face_);
    } catch (...) {
        Unload();
        throw;
    }
    ascent_ = 0;
    descent_ = 0;
    lineHeight_ = 0;
}

void NFont::LoadFromDescriptor(const NFontDescriptor& descriptor) {
    const NString path = descriptor.filePath;  // the descriptor may be this font
    Unload();
    OpenFace(FontSource::FromFile(path));
    filePath = path;
}

void NFont::LoadFromMemory(const void* data, int32_t size) {
    // The file path is the font's own record, kept over a face taken from memory; a failed load drops it
    // with the rest (OpenFace).
    const NString path = filePath;
    Unload();
    OpenFace(FontSource::FromMemory(data, size));
    filePath = path;
}

void NFont::LoadSystemFont(const NString& fontName, bool bold, bool italic, bool acceptOtherStyle) {
    LoadFromDescriptor(FindSystemFont(fontName, bold, italic, acceptOtherStyle));
    SynthesizeStyle(bold, italic);
}

void NFont::SynthesizeStyle(bool bold, bool italic) {
    ClearGlyphCache();
    FT_Matrix matrix;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    if (italic && !IsItalic()) {
        styleFlags |= ItalicFlag;
        matrix.xy = 0x4000;
        matrix.xx = 0x10000;
        if (bold && !IsBold()) {
            styleFlags |= BoldFlag;
            matrix.xx = 0x14000;
        }
    } else if (bold && !IsBold()) {
        styleFlags |= BoldFlag;
        matrix.xx = 0x14000;
        matrix.xy = 0;
    } else {
        return;
    }
    if (face_ != nullptr) FT_Set_Transform(face_, &matrix, nullptr);
}

void NFont::SetSize(double height, double width) {
    ClearGlyphCache();
    // Beyond 2^20 the 26.6 values no longer fit FreeType's sizes; a size with
    // one negative and one positive value has no meaning (it would hand
    // FreeType a negative pixel size).
    constexpr double largest = 1048576.0;
    if (!(std::fabs(height) <= largest) || !(std::fabs(width) <= largest)) ThrowSizeRefused();
    if ((height < 0 && width > 0) || (width < 0 && height > 0)) ThrowSizeRefused();
    if (face_ == nullptr) ThrowSizeRefused();
    FT_Error error;
    if (width >= 0 && height >= 0)
        error =
            FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(width * 64), static_cast<FT_F26Dot6>(height * 64), 0, 0);
    else
        error = FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(-width), static_cast<FT_UInt>(-height));
    if (error != 0 || face_->size == nullptr || face_->size->metrics.height <= 0) ThrowSizeRefused();
    const FT_Size_Metrics& metrics = face_->size->metrics;
    ascent_ = static_cast<int32_t>(metrics.ascender / 64);
    descent_ = static_cast<int32_t>(metrics.descender / -64);
    lineHeight_ = std::max(static_cast<int32_t>(metrics.height / 64), ascent_ + descent_);
    requestedHeight_ = height;
    requestedWidth_ = width;
}

// ---- Glyphs ----------------------------------------------------------------------

void NFont::RenderGlyph(char16_t character, NGlyph& glyph) {
    glyph.mask.reset();
    glyph.advanceX = glyph.advanceY = glyph.left = glyph.top = 0;
    glyph.filled = true;
    if (face_ == nullptr || FT_Load_Char(face_, character, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT) != 0) return;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width > 0 && bitmap.rows > 0) {
        auto mask = std::make_unique<NAlphaMask>();
        const int32_t w = static_cast<int32_t>(bitmap.width);
        const int32_t h = static_cast<int32_t>(bitmap.rows);
        mask->SetSize(w, h);
        for (int32_t y = 0; y < h; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
            for (int32_t x = 0; x < w; ++x) mask->Set(x, y, row[x]);
        }
        mask->BuildSpans();
        glyph.mask = std::move(mask);
    }
    glyph.advanceX = static_cast<int32_t>(slot->advance.x / 64);
    glyph.advanceY = static_cast<int32_t>(slot->advance.y / 64);
    glyph.left = slot->bitmap_left;
    glyph.top = ascent_ - slot->bitmap_top;
}

int32_t NFont::InsertCachedGlyph(NList<NGlyphCacheEntry>& bucket, NGlyphCacheEntry&& entry) {
    return InsertIdentifierEntry(bucket, std::move(entry),
                                 [](const NGlyphCacheEntry& e) { return static_cast<int32_t>(e.character); });
}

const NGlyph& NFont::GetGlyph(char16_t character) {
    NList<NGlyphCacheEntry>& bucket = glyphCache_[character & (GlyphCacheBuckets - 1)];
    const int32_t key = character;
    const int32_t found =
        NFindSorted(bucket.Items(), bucket.Count(), 0, bucket.Count() - 1,
                    [&](const NGlyphCacheEntry& e) { return static_cast<int32_t>(e.character) - key; });
    if (found >= 0) return *bucket[found].glyph;
    NGlyphCacheEntry entry;
    entry.character = character;
    entry.glyph = std::make_unique<NGlyph>();
    RenderGlyph(character, *entry.glyph);
    NGlyph& glyph = *entry.glyph;
    InsertCachedGlyph(bucket, std::move(entry));
    ++cachedGlyphs_;
    return glyph;
}

// ---- Measuring -------------------------------------------------------------------

int32_t NFont::GetTextWidth(const NString& text) {
    // Summed in 64 bits and held at the int32 range: a very long text would overflow an int32 sum and
    // measure negative.
    int64_t width = 0;
    for (int32_t i = 0; i < text.Length(); ++i) width += GetGlyph(NTextSource::CharAt(text, i)).advanceX + spacing_;
    return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

int32_t NFont::FitTextLength(const NString& text, int32_t width, int32_t* usedWidth) {
    int64_t used = 0;
    int32_t i = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = NTextSource::CharAt(text, i);
        if (c == 10) break;
        if (c < 32 && c != 9) continue;
        const int64_t candidate = used + spacing_ + GetGlyph(c).advanceX;
        if (candidate > width) break;
        used = candidate;
    }
    if (usedWidth != nullptr) *usedWidth = static_cast<int32_t>(used);
    return i;
}

int32_t NFont::FitTextWords(const NString& text, int32_t width, int32_t* usedWidth) {
    int64_t used = 0;
    int32_t breakAt = -1;
    int64_t widthAtBreak = 0;
    int32_t i = 0;
    for (; i < text.Length(); ++i) {
        const char16_t c = NTextSource::CharAt(text, i);
        if (c <= 32) {
            breakAt = i + 1;
            widthAtBreak = used;
            if (c == 10) break;
            if (c != 32 && c != 9) continue;
        }
        const int64_t candidate = used + spacing_ + GetGlyph(c).advanceX;
        if (candidate > width) break;
        used = candidate;
    }
    int32_t result = i;
    if (i < text.Length() && breakAt >= 0) {
        result = breakAt;
        used = widthAtBreak;
    }
    if (usedWidth != nullptr) *usedWidth = static_cast<int32_t>(used);
    return result;
}

NVector2DT<int> NFont::GetTextExtent(const NString& text) {
    NTextSource source(text, this);
    NTextLayout layout(NRect{0, 0, 0x7FFFFFFD, 0x7FFFFFFD}, source, 0);
    return NVector2DT<int>{layout.widest, layout.totalHeight};
}

// ---- The system font list --------------------------------------------------------

void NFont::SetSystemFontsFolder(const NString& folder) {
    SystemFontList& list = SystemList();
    std::lock_guard<std::mutex> hold(list.folderLock);
    list.folder = folder;
}

namespace {

// Sorts fonts[first..last] (clipped to the list) by NFontDescriptor::Compare: the quicksort of
// NStringList::Sort, finished by its selection sort. Descriptors that compare equal may come out in
// either order; the scan reads the folder in the same order every time, so the list does too.
void SortFontDescriptors(NList<NFontDescriptor*>& fonts, int32_t first, int32_t last) {
    if (first < 0) first = 0;
    if (last > fonts.Count() - 1) last = fonts.Count() - 1;
    if (first >= last) return;
    NSortRange(fonts.Items(), first, last,
               [](const NFontDescriptor* a, const NFontDescriptor* b) { return NFontDescriptor::Compare(*a, *b); });
}

}  // namespace

void NFont::ReScanSystemFonts() noexcept {
    SystemFontList& list = SystemList();
    std::call_once(list.built, [&list] {
        NList<NFontDescriptor*>& fonts = list.fonts.items;
        NCatchAll("NFont::ReScanSystemFonts", [&] {
            NString folder;
            {
                std::lock_guard<std::mutex> hold(list.folderLock);
                folder = list.folder;
            }
            if (folder.IsEmpty()) folder = NFile::GetSystemPath(14);
            NStringList files;
            NFile::GetFileList(false, true, NString(), folder, false, files, nullptr);
            for (const NString& path : files) {
                std::unique_ptr<FontSource> source;
                try {
                    source = FontSource::FromFile(path);
                } catch (const NException&) {
                    continue;  // unreadable: left out, as a file FreeType refuses
                }
                FT_Face face = nullptr;
                if (source->Open(&face) != 0) continue;
                auto descriptor = std::make_unique<NFontDescriptor>();
                descriptor->filePath = path;
                try {
                    descriptor->SetFromFace(face);
                } catch (...) {
                    DoneFace(face);
                    throw;
                }
                DoneFace(face);
                fonts.Add(descriptor.get());
                descriptor.release();
            }
        });
        // Also after a failure part way, so that the lookups' bisection holds.
        SortFontDescriptors(fonts, 0, fonts.Count() - 1);
    });
}

const NList<NFontDescriptor*>& NFont::SystemFonts() {
    ReScanSystemFonts();
    return SystemList().fonts.items;
}

const NFontDescriptor& NFont::FindSystemFont(const NString& fontName, bool bold, bool italic, bool acceptOtherStyle) {
    const NList<NFontDescriptor*>& fonts = SystemFonts();
    const int32_t first = NLowerBound(fonts.Items(), fonts.Count(),
                                      [&](const NFontDescriptor* d) { return d->GetName().CompareNoCase(fontName); });
    if (first >= fonts.Count() || fonts[first]->GetName().CompareNoCase(fontName) != 0)
        NThrowGeneral(
            NFormatter(TranslateText("Font {0} was not found in the system.")).AddString(fontName).GetResult());
    for (int32_t i = first; i < fonts.Count() && fonts[i]->GetName().CompareNoCase(fontName) == 0; ++i) {
        if (fonts[i]->IsBold() == bold && fonts[i]->IsItalic() == italic) return *fonts[i];
    }
    if (acceptOtherStyle) return *fonts[first];
    NThrowGeneral(NFormatter(TranslateText("Font {0} was not found in the system with correct styles."))
                      .AddString(fontName)
                      .GetResult());
}
