// PNG images through libpng. libpng reports errors by a long jump: the functions that call into it
// (Decode, Encode) hold nothing that needs destroying, and the stream callbacks turn every failure,
// exceptions included, into a libpng error, so no exception crosses libpng's frames.

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStream.h"

namespace {
[[noreturn]] void ThrowPNG(const char* message) { NThrowGeneral(TranslateText(NString(message))); }

void ReadCallback(png_structp png, png_bytep data, size_t length) {
    NStream* stream = static_cast<NStream*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        size_t done = 0;
        while (done < length) {
            const size_t step = length - done < 0x40000000 ? length - done : 0x40000000;
            const int32_t n = stream->Read(data + done, int32_t(step));
            if (n <= 0) break;
            done += size_t(n);
        }
        complete = done == length;
    } catch (...) {
    }
    if (!complete) png_error(png, "read error");
}

void WriteCallback(png_structp png, png_bytep data, size_t length) {
    NStream* stream = static_cast<NStream*>(png_get_io_ptr(png));
    bool written = false;
    try {
        size_t done = 0;
        while (done < length) {
            const size_t step = length - done < 0x40000000 ? length - done : 0x40000000;
            stream->Write(data + done, int32_t(step));
            done += step;
        }
        written = true;
    } catch (...) {
    }
    if (!written) png_error(png, "write error");
}

void FlushCallback(png_structp png) {
    NStream* stream = static_cast<NStream*>(png_get_io_ptr(png));
    bool flushed = false;
    try {
        stream->Flush();
        flushed = true;
    } catch (const NException& e) {
        // A stream with nothing to flush has written every byte already: failing here would report a
        // complete file as a failed save.
        flushed = e.Code() == NException::NotImplemented;
    } catch (...) {
    }
    if (!flushed) png_error(png, "flush error");
}

struct ReadStructures {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStructures() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteStructures {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructures() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

enum class DecodeResult { Done, Failed, BadPalette };

// Whether the bytes left in the stream can hold the image data the header announces. Deflated data
// expands at most 1032 times (a 258-byte match costs at least two bits), so a file far too short for
// its header is refused before any pixel memory is set aside by that header's size. A stream that
// cannot tell its size passes: its reads decide.
bool DataCanHoldImage(png_structp png, png_uint_32 width, png_uint_32 height, int depth, int colorType) {
    int64_t remaining = 0;
    try {
        remaining = RemainingBytes(*static_cast<NStream*>(png_get_io_ptr(png)));
    } catch (...) {
        return false;
    }
    const int channels = colorType == PNG_COLOR_TYPE_RGB          ? 3
                         : colorType == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                         : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                  : 1;
    const uint64_t imageBytes = uint64_t(width) * height * uint64_t(channels * depth) / 8;
    return uint64_t(remaining) >= imageBytes / 1032;
}

// Reads the image into bitmap. Colour types and depths are transformed so that every row arrives as
// exactly width bytes of indices or width pixels in the bitmap's byte order, and is read straight
// into the bitmap; a row of any other length would overrun it and is refused.
DecodeResult Decode(png_structp png, png_infop info, NBitmap& bitmap) {
    if (setjmp(png_jmpbuf(png))) return DecodeResult::Failed;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || uint64_t(width) * height * 4 > uint64_t(INT32_MAX)) return DecodeResult::Failed;
    if (!DataCanHoldImage(png, width, height, depth, colorType)) return DecodeResult::Failed;
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Palette images, and grey ones without a transparent value, stay indexed; the rest become 32-bit.
    const bool indexed = colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && !transparency);
    if (depth == 16) png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        if (depth < 8) png_set_packing(png);
    } else if (indexed) {
        if (depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    } else {
        png_set_expand(png);
        if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_bgr(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (indexed ? size_t(width) : size_t(width) * 4)) return DecodeResult::Failed;

    const NVector2DT<int> size{int32_t(width), int32_t(height)};
    uint8_t* rows;
    size_t rowBytes;
    if (indexed) {
        NColor palette[NBitmap::PaletteSize] = {};
        if (colorType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp entries = nullptr;
            int count = 0;
            png_get_PLTE(png, info, &entries, &count);
            if (count > NBitmap::PaletteSize) return DecodeResult::BadPalette;
            for (int i = 0; i < count; ++i) palette[i] = NColor{entries[i].blue, entries[i].green, entries[i].red, 255};
            png_bytep alphas = nullptr;
            int alphaCount = 0;
            if ((png_get_tRNS(png, info, &alphas, &alphaCount, nullptr) & PNG_INFO_tRNS) != 0 && alphaCount > 0) {
                for (int i = 0; i < alphaCount && i < NBitmap::PaletteSize; ++i) palette[i].alpha = alphas[i];
            }
        } else {
            for (int i = 0; i < NBitmap::PaletteSize; ++i) palette[i] = NColor{uint8_t(i), uint8_t(i), uint8_t(i), 255};
        }
        bitmap.ResizeIndexed(size, palette);
        rows = bitmap.IndexData();
        rowBytes = size_t(bitmap.IndexStride());
    } else {
        bitmap.Resize(size, true);
        rows = reinterpret_cast<uint8_t*>(bitmap.Pixels());
        rowBytes = size_t(width) * 4;
    }
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + rowBytes * y, nullptr);
    }
    return DecodeResult::Done;
}

bool Encode(png_structp png, png_infop info, const NBitmap& bitmap) {
    if (setjmp(png_jmpbuf(png))) return false;
    const png_uint_32 width = png_uint_32(bitmap.Width()), height = png_uint_32(bitmap.Height());
    png_set_compression_level(png, 9);
    const bool indexed = bitmap.IsIndexed();
    png_set_IHDR(png, info, width, height, 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (indexed) {
        png_color entries[NBitmap::PaletteSize];
        png_byte alphas[NBitmap::PaletteSize];
        bool opaque = true;
        const NColor* palette = bitmap.Palette();
        for (int i = 0; i < NBitmap::PaletteSize; ++i) {
            entries[i] = png_color{palette[i].red, palette[i].green, palette[i].blue};
            alphas[i] = palette[i].alpha;
            opaque = opaque && alphas[i] == 255;
        }
        png_set_PLTE(png, info, entries, NBitmap::PaletteSize);
        if (!opaque) png_set_tRNS(png, info, alphas, NBitmap::PaletteSize, nullptr);
    }
    png_write_info(png, info);
    if (!indexed) png_set_bgr(png);
    const uint8_t* rows = indexed ? bitmap.IndexData() : reinterpret_cast<const uint8_t*>(bitmap.Pixels());
    const size_t rowBytes = indexed ? size_t(bitmap.IndexStride()) : size_t(width) * 4;
    for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rows + rowBytes * y);
    png_write_end(png, info);
    return true;
}
}  // namespace

void NBitmap::LoadPNG(NStream& source) {
    Free();
    ReadStructures s;
    // The version text of the libpng that is linked: it refuses a struct asked for with an older library's
    // text, and every load would fail with "Could not initialize libpng.".
    // Errors and warnings go through libpng's own functions, which end a failed step through png_jmpbuf.
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (s.png == nullptr) ThrowPNG("Could not initialize libpng.");
    s.info = png_create_info_struct(s.png);
    if (s.info == nullptr) ThrowPNG("Could not initialize libpng info structure.");
    png_set_read_fn(s.png, &source, ReadCallback);
    DecodeResult result;
    try {
        result = Decode(s.png, s.info, *this);
    } catch (...) {
        Free();
        throw;
    }
    if (result == DecodeResult::Done) {
        ResetClipRect();
        return;
    }
    // A damaged file never leaves a half-read picture behind: its rows not read yet would be
    // uninitialised memory, shown by any caller that drew the bitmap.
    Free();
    ThrowPNG(result == DecodeResult::BadPalette ? "Error loading PNG palette." : "Error loading a PNG file.");
}

void NBitmap::SavePNG(NStream& target) const {
    // A system-backed bitmap keeps its pixels in the system's memory, not in block_.
    if (width_ < 1 || height_ < 1 || pixels_ == nullptr) ThrowPNG("Empty image cannot be saved to PNG.");
    WriteStructures s;
    // As for reading: the linked libpng's version text, and its own error and warning functions.
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (s.png == nullptr) ThrowPNG("Could not initialize libpng.");
    s.info = png_create_info_struct(s.png);
    if (s.info == nullptr) ThrowPNG("Could not initialize libpng info structure.");
    png_set_write_fn(s.png, &target, WriteCallback, FlushCallback);
    if (!Encode(s.png, s.info, *this)) ThrowPNG("Error loading a PNG file.");
}
