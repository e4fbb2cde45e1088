#pragma once
// Text codecs: conversion between the library's UTF-16 text and bytes in one
// encoding (ASCII, UTF-8, UTF-16 little-endian, or one of 28 single-byte
// code pages). Codecs are global, stateless objects found by encoding name
// through NEncoding::GetCodec; they may be used from any thread.
//
// Malformed input never throws: UTF-8 follows the library's one rule
// (core/text/NUnicode.h: each ill-formed part decodes to U+FFFD, an unpaired
// surrogate encodes as U+FFFD), and table codecs drop characters outside
// their code page.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/containers/NDataBlock.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"

class NStream;
struct NTextStream;

namespace NEncoding {

// The units of one line as a line reader delivers them: a buffer kept from
// line to line, so that reading lines allocates only while they grow longer.
class UnitBuffer {
public:
    UnitBuffer() = default;
    UnitBuffer(const UnitBuffer&) = delete;
    UnitBuffer& operator=(const UnitBuffer&) = delete;
    ~UnitBuffer() { std::free(units_); }

    // The units (null before anything was reserved); Units()[Length()] is
    // not readable.
    const char16_t* Units() const noexcept { return units_; }
    int32_t Length() const noexcept { return length_; }
    void Clear() noexcept { length_ = 0; }
    // Removes the first n units (0 <= n <= Length()); the others move to
    // the front.
    void DropFront(int32_t n) noexcept {
        length_ -= n;
        if (length_ > 0) std::memmove(units_, units_ + n, static_cast<size_t>(length_) * sizeof(char16_t));
    }
    // Room for n more units after the length; returns where the first goes.
    char16_t* Reserve(int32_t n) {
        if (capacity_ - length_ < n) Grow(n);
        return units_ + length_;
    }
    // Sets the length after writing through Reserve's pointer.
    void SetLength(int32_t n) noexcept { length_ = n; }
    void Append(const char16_t* units, int32_t n) {
        if (n <= 0) return;
        std::memcpy(Reserve(n), units, static_cast<size_t>(n) * sizeof(char16_t));
        length_ += n;
    }

private:
    void Grow(int32_t n);

    char16_t* units_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

class Codec {
public:
    Codec() = default;
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;
    virtual ~Codec() = default;

    // The codec's name as a literal: "ascii", "utf8", "utf16", or a code
    // page's first name.
    virtual NString GetName() const = 0;
    // The text held in block (null: empty), up to the codec's end mark (a
    // zero byte, or a zero unit for UTF-16).
    virtual NString Decode(const NDataBlock* block) const = 0;
    // A new block with the encoded text; with terminate one
    // zero byte (UTF-16: one zero unit) follows and is counted in the size.
    virtual NDataBlockHolder Encode(const NString& text, bool terminate) const = 0;
    // Reads and checks a byte-order mark from the target (UTF-16 only).
    virtual void ReadHeader(NStream& target) const = 0;
    // Writes a byte-order mark to the target (UTF-16 only).
    virtual void WriteHeader(NStream& target) const = 0;
    // Reads one line through the text stream's buffer into line (emptied
    // first). Carriage returns are dropped; a line feed or a zero unit ends
    // the line and is not part of it. Never throws: at the end of the data,
    // or when the buffer stream fails, the units read so far make the line,
    // and the result is false when there are none.
    virtual bool ReadLine(NTextStream& stream, NString& line) const = 0;
    // Encodes text into the text stream's buffer, writing the buffer out to
    // the buffer stream whenever it is full; pending bytes stay buffered. A
    // failure of the buffer stream's Write propagates.
    virtual void WriteText(NTextStream& stream, const NString& text) const = 0;
    // WriteText of the text followed by a line feed.
    virtual void WriteLine(NTextStream& stream, const NString& text) const;
    // Two additions of ours follow the eight operations, so that those keep
    // their places.
    // ReadLine into a unit buffer (emptied first): the same units, the same
    // result. A codec that decodes runs of bytes at once overrides it.
    virtual bool ReadLineUnits(NTextStream& stream, UnitBuffer& line) const;
    // WriteText of the count units (a surrogate pair must not be split
    // between two calls), without making a text of them first where the
    // codec can.
    virtual void WriteUnits(NTextStream& stream, const char16_t* units, int32_t count) const;
};

// Bytes as signed 8-bit units (0x80-0xFF become U+FF80-U+FFFF). Encodes
// through TextToAsciiDataBlock (accented letters to their base letters);
// WriteText keeps the low 8 bits of each unit, without folding.
class ASCIICodec final : public Codec {
public:
    NString GetName() const override;
    NString Decode(const NDataBlock* block) const override;
    NDataBlockHolder Encode(const NString& text, bool terminate) const override;
    void ReadHeader(NStream&) const override {}
    void WriteHeader(NStream&) const override {}
    bool ReadLine(NTextStream& stream, NString& line) const override;
    void WriteText(NTextStream& stream, const NString& text) const override;
};

// UTF-8 without a byte-order mark (a U+FEFF read anywhere is dropped).
class UTF8Codec final : public Codec {
public:
    NString GetName() const override;
    NString Decode(const NDataBlock* block) const override;
    NDataBlockHolder Encode(const NString& text, bool terminate) const override;
    void ReadHeader(NStream&) const override {}
    void WriteHeader(NStream&) const override {}
    bool ReadLine(NTextStream& stream, NString& line) const override;
    bool ReadLineUnits(NTextStream& stream, UnitBuffer& line) const override;
    void WriteText(NTextStream& stream, const NString& text) const override;
    void WriteUnits(NTextStream& stream, const char16_t* units, int32_t count) const override;

    // A whole text in memory decoded in one pass, appended to out: the units
    // ReadLineUnits gives line by line, each line end (a line feed or a zero
    // byte) written as one line feed unit. A last line without an end gets
    // none.
    static void DecodeLines(const uint8_t* bytes, int32_t size, UnitBuffer& out);
};

// UTF-16 little-endian with the byte-order mark FF FE.
class UTF16Codec final : public Codec {
public:
    NString GetName() const override;
    NString Decode(const NDataBlock* block) const override;
    NDataBlockHolder Encode(const NString& text, bool terminate) const override;
    // Reads two bytes; a short read throws "Could not read required data
    // from stream." (256), any mark but FF FE "Invalid UTF8 header." (0).
    void ReadHeader(NStream& target) const override;
    void WriteHeader(NStream& target) const override;
    bool ReadLine(NTextStream& stream, NString& line) const override;
    void WriteText(NTextStream& stream, const NString& text) const override;
};

// One entry of a code page's reverse map.
struct ReverseEntry {
    char16_t character;
    uint8_t byte;
};

// A single-byte code page: bytes 0x00-0x7F stand for U+0000-U+007F; the
// others for the characters of the high half (U+FFFD where undefined).
struct CodePage {
    // Up to six names followed by null; the first is the codec's own name.
    const char* names[7];
    // The characters of the bytes 0x80 to 0xFF.
    char16_t high[128];
    // Bucket k holds the entries whose character has k as its low five
    // bits, by ascending character; entries of one character by descending byte.
    NList<ReverseEntry> reverseMap[32];
    // 0 until the reverse map is filled, then 128.
    int32_t reverseCount;
    // Guards the one filling of the reverse map.
    std::once_flag reverseOnce;
};

class TableCodec final : public Codec {
public:
    explicit constexpr TableCodec(CodePage* page) noexcept : page_(page) {}

    NString GetName() const override;
    NString Decode(const NDataBlock* block) const override;
    // Units below 0x80 as one byte, others through the reverse map; a unit
    // the page does not hold writes nothing.
    NDataBlockHolder Encode(const NString& text, bool terminate) const override;
    void ReadHeader(NStream&) const override {}
    void WriteHeader(NStream&) const override {}
    bool ReadLine(NTextStream& stream, NString& line) const override;
    void WriteText(NTextStream& stream, const NString& text) const override;

    const CodePage& Page() const noexcept { return *page_; }

    // Fills the reverse map from the high half unless it is filled already:
    // bytes 0x80 to 0xFF in ascending order, each entry inserted before the
    // first entry of its bucket whose character is equal or greater. Not
    // synchronised; EnsureReverseMap is the thread-safe way in.
    void FillReverseMap() const;
    // FillReverseMap once, safely when several threads arrive together.
    void EnsureReverseMap() const;
    // The byte for a unit of 0x80 or more by the bisection of its bucket
    // (the reverse map must be filled), or -1 when the page does not hold it.
    int32_t FindByte(char16_t unit) const noexcept;

private:
    CodePage* page_;
};

// The global codecs.
const Codec& ASCII();
const Codec& UTF8();
const Codec& UTF16();
// The table codecs, in registration order.
constexpr int32_t TableCodecCount = 28;
const TableCodec& Table(int32_t index);

// The codec for an encoding name, never null: the empty name gives ASCII;
// "utf8"/"utf-8" and "utf16"/"utf-16" (without regard to case) the Unicode
// codecs; otherwise a code page's name or alias (without regard to case).
// An unknown name throws "No codec found for encoding {0}." (code 0);
// "ascii" and "latin1" are unknown names.
const Codec* GetCodec(const NString& name);

}  // namespace NEncoding
