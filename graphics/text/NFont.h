#pragma once
// Fonts: NFontDescriptor names one installed face without loading it; NFont
// is one FreeType face at one size with its cache of rendered glyphs, and
// the process-wide list of installed faces through which a face is found by
// name.
//
// Faces are read through our own file stream (or from a copy in memory that
// the font owns), so a fonts folder or file name in any script opens, and a
// caller's buffer may go away as soon as LoadFromMemory returns.
//
// Failures (NException, empty context):
//   a file FreeType does not read   "Invalid file contents. Unknown font file format."  256
//                                   "Invalid file contents. Invalid font file format."  256
//   no installed face of that name  "Font {0} was not found in the system."               0
//   no face with those styles       "Font {0} was not found in the system with correct styles."  0
//   a size the face refuses         "Unable to accept required font size."                0
// A font file that cannot be opened at all fails as the file stream does.
//
// A font is used by one thread at a time (the GUI thread of its style); the
// system font list is built once per process, whichever thread asks first.

#include <cstdint>
#include <memory>

#include "core/NObject.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"

class NAlphaMask;
struct FT_FaceRec_;

// One rendered character of a font at its size and transform.
struct NGlyph {
    NGlyph() noexcept;
    ~NGlyph();
    NGlyph(const NGlyph&) = delete;
    NGlyph& operator=(const NGlyph&) = delete;

    bool filled = false;   // true once rendered (also after a failed render)
    int32_t advanceX = 0;  // pen advance in whole pixels
    int32_t advanceY = 0;
    int32_t left = 0;                  // mask's left edge from the pen position
    int32_t top = 0;                   // mask's top row from the top of the text line (font ascent - bearing)
    std::unique_ptr<NAlphaMask> mask;  // coverage; null for an empty glyph (a space)
};

// One entry of a glyph cache bucket.
struct NGlyphCacheEntry {
    uint16_t character = 0;
    std::unique_ptr<NGlyph> glyph;
};

// One face of an installed font file: where it is and what it is called.
class NFontDescriptor : public NObject {
public:
    // Style flags.
    static constexpr uint8_t ItalicFlag = 1;
    static constexpr uint8_t BoldFlag = 2;

    NFontDescriptor() = default;
    ~NFontDescriptor() override;

    // Name and style flags from an open face: the family name, followed by a
    // blank and the style name unless that is "regular", "italic" or "bold"
    // (without regard to case); bit 0 from the face's italic flag, bit 1 from
    // its bold flag. The path is left alone.
    virtual void SetFromFace(FT_FaceRec_* face);

    // Order of the font list: names without regard to case, then the face
    // with fewer style bits first (bold and italic count the same).
    static int32_t Compare(const NFontDescriptor& a, const NFontDescriptor& b) noexcept;

    // The face's name as the font list orders it. Handed out by reference for the caller to copy by
    // assignment, which releases what the caller's text held: filling an out text without that release
    // would leak its old text.
    const NString& GetName() const noexcept { return name; }
    bool IsBold() const noexcept { return (styleFlags & BoldFlag) != 0; }
    bool IsItalic() const noexcept { return (styleFlags & ItalicFlag) != 0; }

    NString filePath;  // the font file a descriptor load took; a load from memory leaves it as it was
    NString name;
    uint8_t styleFlags = 0;
};

class NFont : public NFontDescriptor {
public:
    static constexpr int32_t GlyphCacheBuckets = 64;

    // No face, empty cache, zero metrics.
    NFont();
    ~NFont() override;
    NFont(const NFont&) = delete;
    NFont& operator=(const NFont&) = delete;

    // Drops every cached glyph.
    virtual void ClearGlyphCache() noexcept;
    // Clears the cache, releases the face and the owned font data; metrics stay.
    virtual void Unload() noexcept;
    // FindSystemFont, LoadFromDescriptor with what it found, SynthesizeStyle(bold, italic).
    virtual void LoadSystemFont(const NString& fontName, bool bold, bool italic, bool acceptOtherStyle);
    // Unloads, opens face 0 of the descriptor's file, takes name, flags and
    // path, and resets ascent, descent and line height to 0: a size must
    // follow. On failure the font is left unloaded.
    virtual void LoadFromDescriptor(const NFontDescriptor& descriptor);
    // As LoadFromDescriptor for a font file in memory. The font keeps its own
    // copy of the bytes; the path is left as it was (emptied when the load fails).
    virtual void LoadFromMemory(const void* data, int32_t size);
    // Clears the cache and slants (italic) or widens (bold) the glyphs for
    // the styles asked for that the face lacks, marking them in the flags.
    virtual void SynthesizeStyle(bool bold, bool italic);
    // Clears the cache and sets the size: both values >= 0 are a character
    // size in points at 72 dpi (a width of 0 follows the height); both
    // negative ask for that many whole pixels. Sets ascent, descent and line
    // height from the size's metrics. Refused (with the message above): a
    // size the face rejects or whose line height is 0, one value negative
    // and the other positive, values that are not finite or beyond 2^20.
    virtual void SetSize(double height, double width);
    // Renders one character into a glyph record (no mask when FreeType
    // fails or the glyph is empty). Needs a face and a size.
    virtual void RenderGlyph(char16_t character, NGlyph& glyph);
    // The cached glyph of a character, rendered on first use. The record
    // belongs to the font and lives until the cache is cleared.
    virtual const NGlyph& GetGlyph(char16_t character);

    // Inserts an entry into a glyph cache bucket before the first entry whose
    // character is not below it; returns its index.
    static int32_t InsertCachedGlyph(NList<NGlyphCacheEntry>& bucket, NGlyphCacheEntry&& entry);

    // Sum of (advance + spacing) over every character, control characters included.
    int32_t GetTextWidth(const NString& text);
    // Characters of the text that fit into width from the start: stops before
    // a line feed and before the first character that would overflow; other
    // control characters but tab take no room. usedWidth (optional) gets the
    // width of what fits.
    int32_t FitTextLength(const NString& text, int32_t width, int32_t* usedWidth = nullptr);
    // As FitTextLength, but a wrapped text is cut after its last blank (or
    // control character), and a line feed is taken with its line; usedWidth
    // is then the width before that blank. Also known as FitTextLengthWrapped.
    int32_t FitTextWords(const NString& text, int32_t width, int32_t* usedWidth = nullptr);
    // Width (widest line) and height (sum of line heights) of the text as the
    // text layout lays it out with no flags in a practically unlimited area.
    NVector2DT<int> GetTextExtent(const NString& text);

    // Finds an installed face: the entry of that name (without regard to
    // case) with exactly the bold and italic asked for, else with
    // acceptOtherStyle the first entry of the name; builds the list first.
    static const NFontDescriptor& FindSystemFont(const NString& fontName, bool bold, bool italic,
                                                 bool acceptOtherStyle);
    // Builds the system font list from the fonts folder, once per process;
    // later calls return at once. Files FreeType does not read are left out.
    static void ReScanSystemFonts() noexcept;
    // The system font list, sorted by Compare (built on first use).
    // Also known as NFont::systemFonts.
    static const NList<NFontDescriptor*>& SystemFonts();
    // The folder the list is built from: empty (the default) means the
    // system's fonts folder (system path kind 14). Tests set their own folder
    // before anything builds the list; later changes have no effect.
    static void SetSystemFontsFolder(const NString& folder);

    bool IsLoaded() const noexcept { return face_ != nullptr; }
    FT_FaceRec_* Face() const noexcept { return face_; }
    int32_t Ascent() const noexcept { return ascent_; }
    int32_t Descent() const noexcept { return descent_; }
    int32_t LineHeight() const noexcept { return lineHeight_; }
    // Extra pixels after every character (the style's space between characters).
    int32_t Spacing() const noexcept { return spacing_; }
    void SetSpacing(int32_t spacing) noexcept { spacing_ = spacing; }
    double RequestedHeight() const noexcept { return requestedHeight_; }
    double RequestedWidth() const noexcept { return requestedWidth_; }
    // Glyphs in the cache.
    int32_t CachedGlyphCount() const noexcept { return cachedGlyphs_; }

protected:
    // Metrics as a size sets them; for fonts that render without a face.
    void SetMetrics(int32_t ascent, int32_t descent, int32_t lineHeight) noexcept {
        ascent_ = ascent;
        descent_ = descent;
        lineHeight_ = lineHeight;
    }

private:
    struct FontSource;
    void OpenFace(std::unique_ptr<FontSource> source);

    FT_FaceRec_* face_ = nullptr;
    std::unique_ptr<FontSource> source_;  // the file stream or the bytes the face reads
    double requestedHeight_ = 0;
    double requestedWidth_ = 0;
    NList<NGlyphCacheEntry> glyphCache_[GlyphCacheBuckets];
    int32_t cachedGlyphs_ = 0;
    int32_t ascent_ = 0;
    int32_t descent_ = 0;
    int32_t lineHeight_ = 0;
    int32_t spacing_ = 0;
};
