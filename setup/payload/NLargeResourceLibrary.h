#pragma once
// NLargeResourceLibrary: the container of the files a setup program installs,
// appended to the program (NSfx) or stand-alone ("setup.dat"). The library is
// itself the root item of its index, the setup definition.
//
// Format (offsets from the library's first byte, integers little-endian):
//   0          E   the entries, wherever the index says
//   E          P   the index, packed or plain (flag bit 1)
//   E + P      16  MD5 digest of the unpacked index bytes
//   E + P + 16 8   P, unsigned 64-bit; at most MaxPackedIndexSize
//   E + P + 24 4   flags, unsigned 32-bit: bit 0 entries packed, bit 1 index
//                  packed, bit 2 packed data is bzip2 (clear: zlib)
// The index is an XML document; every element that stands for stored data
// carries "filestart" (decimal offset of its stored bytes) and "filesize"
// (decimal length of its unpacked content).
//
// Everything read is outside data: offsets and sizes are checked against the
// source's length before use, and an unpacked index larger than
// MaxIndexSize is refused, so a damaged or hostile file fails with an
// NException and never reads outside the library.
//
// Failures (NException, texts through TranslateText):
//   tail fields unreadable, index shorter than P  "Could not read required data from stream."  256
//   P too large, bad entry offsets or sizes,
//   unpacked index too large                      "Invalid large resource library format."     0
//   index damaged (decompression)                 the decompressor's failure
//   index digest wrong                            "Resource library file is corrupt."          0
//   index not well-formed XML                     the XML reader's failure
//   entry without "filestart" or "filesize"       "Could not find required attribute ({0})."
//
// Entries read through the one source stream: read them one after another,
// from one thread at a time. The source must outlive the library's use.

#include <cstdint>
#include <memory>

#include "setup/payload/NSizeStream.h"
#include "streams/NStream.h"
#include "streams/xml/NXMLItem.h"

// An entry's content from its first byte, for exactly "filesize" bytes;
// decompressed on the fly when the library's entries are packed (then Seek
// moves forward only).
class NLargeResourceLibraryStream : public NSizeStream {
public:
    NLargeResourceLibraryStream() noexcept = default;
};

class NLargeResourceLibrary : public NXMLItem {
public:
    static constexpr uint32_t FlagEntriesPacked = 1;
    static constexpr uint32_t FlagIndexPacked = 2;
    static constexpr uint32_t FlagBZip2 = 4;
    static constexpr int32_t TailSize = 28;
    static constexpr int64_t MaxPackedIndexSize = 0x200000;
    // The index is the setup definition, a few hundred kilobytes at most;
    // a packed index that unpacks beyond this is refused.
    static constexpr int64_t MaxIndexSize = 64 * 1024 * 1024;

    NLargeResourceLibrary() = default;

    // Reads and checks the tail and the index of the library that source
    // holds (all of it, from its position 0 to its end) and loads the index
    // into this item. Throws on every failure (above); the item then holds
    // nothing usable.
    void Open(NStream& source);

    // A new stream on the entry that element (an item of this library's
    // index) stands for, at its first content byte.
    std::unique_ptr<NLargeResourceLibraryStream> OpenEntry(const NXMLItem& element);
    // Reads the whole entry that element stands for: its stored data must
    // unpack (checksums included) to exactly "filesize" bytes and end there.
    // Throws the decompressor's failure, or "Resource library file is
    // corrupt." for content shorter or longer than "filesize". onRead (may
    // be null) gets context and the count of content bytes read so far
    // after every block, so that a large entry's check can show progress.
    void CheckEntry(const NXMLItem& element, void (*onRead)(void* context, int64_t read) = nullptr,
                    void* context = nullptr);

    NStream* GetSource() const noexcept { return source_; }
    bool EntriesPacked() const noexcept { return entriesPacked_; }
    bool IsBZip2() const noexcept { return bzip2_; }

private:
    NStream* source_ = nullptr;
    bool entriesPacked_ = false;
    bool bzip2_ = false;
    // The index's stored bytes start here (entries lie before it).
    int64_t indexStart_ = 0;
};
