// TGA images: colour-mapped or true colour, raw or run-length encoded, decoded by the library itself.

#include <cstdint>
#include <vector>

#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/images/NImageFileReading.h"
#include "streams/NStream.h"
#include "streams/resources/NResourceLibrary.h"

using NImageFileReading::ReadExactly;

namespace {
[[noreturn]] void ThrowInvalidTGA(const char* reason) { NImageFileReading::ThrowInvalidContents(reason); }

int32_t Int16At(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// One pixel of the file in the depth's format.
NColor DecodePixel(const uint8_t* p, int32_t depth) {
    switch (depth) {
    case 32: return NColor{p[0], p[1], p[2], p[3]};
    case 24: return NColor{p[0], p[1], p[2], 255};
    case 16: {
        const uint32_t v = p[0] | p[1] << 8;
        return NColor{uint8_t((v & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t(((v >> 10) & 31) << 3),
                      uint8_t(v & 0x8000 ? 128 : 0)};
    }
    default: return NColor{p[0], p[0], p[0], 255};
    }
}

// The pixel data as the file holds it: count raw elements of size bytes, or the run-length packets
// that make count elements, each header byte with its one or n elements. It is read before any pixel
// memory is set aside, so that a header announcing an image far larger than the data behind it costs
// no more than that data: the buffer grows only as bytes arrive. A short file fails with the stream's
// read error, a packet overrunning the image as invalid contents.
std::vector<uint8_t> ReadPixelData(NStream& source, bool runLength, int64_t count, int32_t size) {
    std::vector<uint8_t> data;
    if (!runLength) {
        constexpr int64_t Piece = 1 << 16;
        for (int64_t left = count * size; left > 0;) {
            const int32_t n = int32_t(left < Piece ? left : Piece);
            const size_t at = data.size();
            data.resize(at + size_t(n));
            ReadExactly(source, data.data() + at, n);
            left -= n;
        }
        return data;
    }
    uint8_t packet[1 + 128 * 4];
    for (int64_t produced = 0; produced < count;) {
        ReadExactly(source, packet, 1);
        const int32_t n = (packet[0] & 0x7F) + 1;
        // Packets may cross rows but never the end of the image.
        if (n > count - produced) ThrowInvalidTGA("Run-length data overruns the image.");
        const int32_t bytes = (packet[0] & 0x80) ? size : n * size;
        ReadExactly(source, packet + 1, bytes);
        data.insert(data.end(), packet, packet + 1 + bytes);
        produced += n;
    }
    return data;
}

// Decodes count elements of size bytes each from the data ReadPixelData read, in file order, handing
// element i to store(i, bytes).
template <class Store>
void DecodeElements(const std::vector<uint8_t>& data, bool runLength, int64_t count, int32_t size, Store store) {
    const uint8_t* p = data.data();
    if (!runLength) {
        for (int64_t i = 0; i < count; ++i, p += size) store(i, p);
        return;
    }
    for (int64_t produced = 0; produced < count;) {
        const uint8_t header = *p++;
        const int32_t n = (header & 0x7F) + 1;
        for (int32_t i = 0; i < n; ++i) store(produced + i, (header & 0x80) ? p : p + i * size);
        p += (header & 0x80) ? size : n * size;
        produced += n;
    }
}
}  // namespace

void NBitmap::LoadTGA(NStream& source, bool system) {
    Free();
    try {
        uint8_t header[18];
        if (ReadFully(source, header, 18) != 18) ThrowInvalidTGA("No TGA header present.");
        source.Seek(header[0], NStream::FromCurrent);
        const bool mapped = header[1] != 0;
        const bool runLength = (header[2] & 8) != 0;
        const int32_t mapLength = Int16At(header + 5);
        const int32_t entrySize = header[7];
        const int32_t width = Int16At(header + 12);
        const int32_t height = Int16At(header + 14);
        const int32_t depth = header[16];
        // Entry sizes and depths the reader has no format for are refused rather than read as
        // something else: after entries of an unknown size the rest of the file would be misread into
        // a picture of garbage, and pixels of an unknown depth left unread would report an unreadable
        // file as a loaded picture (a blank of the header's size).
        if (mapped && (mapLength > PaletteSize || (entrySize != 24 && entrySize != 32))) {
            ThrowInvalidTGA("Invalid TGA header.");
        }
        if (width <= 0 || height <= 0) return;
        if (!mapped && depth != 32 && depth != 24 && depth != 16 && depth != 8) ThrowInvalidTGA("Invalid TGA header.");
        // A few header bytes must not make the reader set aside gigabytes.
        if (int64_t(width) * height * 4 > INT32_MAX) ThrowInvalidTGA("Image too large.");
        const int64_t count = int64_t(width) * height;

        if (mapped) {
            // Entries beyond the colour map's length are transparent black.
            NColor palette[PaletteSize] = {};
            const int32_t entryBytes = entrySize / 8;
            for (int32_t i = 0; i < mapLength; ++i) {
                uint8_t entry[4];
                ReadExactly(source, entry, entryBytes);
                palette[i] = DecodePixel(entry, entrySize);
            }
            // Raw indices that end early fail with the read error rather than leaving index 0 for the
            // pixels after them: a header of a few bytes could otherwise make the reader set aside up to
            // a gigabyte of index data for a file that holds none.
            const std::vector<uint8_t> data = ReadPixelData(source, runLength, count, 1);
            ResizeIndexed({width, height}, palette);
            uint8_t* indices = indexData_;
            const int64_t stride = IndexStride();
            DecodeElements(data, runLength, count, 1, [indices, width, stride](int64_t i, const uint8_t* p) {
                indices[i / width * stride + i % width] = *p;
            });
        } else {
            const std::vector<uint8_t> data = ReadPixelData(source, runLength, count, depth / 8);
            Resize({width, height}, system);
            NColor* pixels = pixels_;
            DecodeElements(data, runLength, count, depth / 8,
                           [pixels, depth](int64_t i, const uint8_t* p) { pixels[i] = DecodePixel(p, depth); });
        }
        if ((header[17] & 0x20) == 0) FlipVertical();
        ResetClipRect();
    } catch (...) {
        // A damaged file never leaves a half-filled bitmap that a caller could go on to draw: its
        // pixels not decoded yet would be uninitialised memory.
        Free();
        throw;
    }
}

void LoadTGAFromResource(NBitmap& target, NResourceEntry& entry, bool system) {
    target.LoadTGA(entry.OpenForReading(), system);
}
