#include "streams/codecs/NEncoding.h"

#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/NException.h"
#include "core/text/NUnicode.h"
#include "core/containers/NSortedSearch.h"
#include "streams/NMemoryStream.h"
#include "streams/NStream.h"
#include "streams/codecs/NTextStream.h"

namespace NEncoding {

namespace {

// ---- Building results ------------------------------------------------------

// A string of at most maxUnits units written in place.
class UnitWriter {
public:
    explicit UnitWriter(int32_t maxUnits) {
        if (maxUnits > 0) {
            // The terminator's place, without overflowing for the largest block
            // (which no string can hold: Reserve then reports "Out of memory.").
            text_.Reserve(maxUnits < INT32_MAX ? maxUnits + 1 : INT32_MAX);
            units_ = text_.Buffer();
        }
    }
    void Put(char16_t u) noexcept { units_[n_++] = u; }
    // For loops that write through a pointer of their own: the first unit's
    // place, and Finish with the place after the last unit written.
    char16_t* Units() noexcept { return units_; }
    NString Finish(const char16_t* end) {
        n_ = static_cast<int32_t>(end - units_);
        return Finish();
    }
    NString Finish() {
        if (n_ == 0) return NString();
        text_.SetLength(n_);
        return std::move(text_);
    }

private:
    NString text_;
    char16_t* units_ = nullptr;
    int32_t n_ = 0;
};

// A new owned block of up to maxBytes bytes, cut to what was written.
class ByteWriter {
public:
    explicit ByteWriter(int32_t maxBytes) : block_(NDataBlock::Create()) { block_->Allocate(maxBytes); }
    void Put(uint8_t b) noexcept { block_->data[n_++] = b; }
    NDataBlockHolder Finish() {
        if (n_ != block_->size) block_->Resize(n_);
        return std::move(block_);
    }

private:
    NDataBlockHolder block_;
    int32_t n_ = 0;
};

// ---- UTF-8 decoding --------------------------------------------------------

// The decoder shared by Decode and ReadLine: the library's one rule
// (core/text/NUnicode.h), and the codec's own two habits: a zero byte outside a
// sequence ends the text, and U+FEFF (a byte-order mark) is dropped wherever
// it stands.
class UTF8Decoder {
public:
    static constexpr int32_t EndMark = -1;
    static constexpr int MaxUnits = NUnicode::UTF8Decoder::MaxUnits;

    // Takes one byte; writes 0 to MaxUnits units to out and returns their
    // count, or EndMark for a zero byte outside a sequence. A zero byte that
    // breaks a sequence gives U+FFFD and then the unit 0, which ends the text
    // as well (nothing follows it in out).
    int32_t Feed(uint8_t b, char16_t* out) noexcept {
        if (b == 0 && decoder_.Idle()) return EndMark;
        return Filter(decoder_.Feed(b, out), out);
    }
    // At the end of the data: what an open sequence gives.
    int32_t Finish(char16_t* out) noexcept { return Filter(decoder_.Finish(out), out); }

    bool Idle() const noexcept { return decoder_.Idle(); }

private:
    // Drops byte-order marks.
    int32_t Filter(int32_t n, char16_t* out) noexcept {
        int32_t kept = 0;
        for (int32_t k = 0; k < n; ++k) {
            const char16_t u = out[k];
            if (u == 0xFEFF) continue;
            out[kept++] = u;
            if (u == 0) break;
        }
        return kept;
    }

    NUnicode::UTF8Decoder decoder_;
};

// ---- Text stream buffer ----------------------------------------------------

// Fills the buffer anew from the buffer stream; nothing more to read throws
// the end-of-data failure.
void Refill(NTextStream& ts) {
    if (ts.bufferStream == nullptr) NTextStream::ThrowEndOfData();
    int32_t got = ts.bufferStream->Read(ts.bytes.data, ts.bytes.capacity);
    if (got <= 0) NTextStream::ThrowEndOfData();
    ts.count = got < ts.bytes.capacity ? got : ts.bytes.capacity;
    ts.position = 0;
}

uint8_t NextByte(NTextStream& ts) {
    if (ts.position >= ts.count) Refill(ts);
    return ts.bytes.data[ts.position++];
}

// The next little-endian unit; the 0 or 1 bytes left are kept at the buffer
// start and the rest of the buffer is filled after them.
char16_t NextUnit16(NTextStream& ts) {
    while (ts.count - ts.position < 2) {
        if (ts.bufferStream == nullptr) NTextStream::ThrowEndOfData();
        int32_t kept = ts.count - ts.position;
        if (kept < 0) kept = 0;
        if (kept > 0) std::memmove(ts.bytes.data, ts.bytes.data + ts.position, static_cast<size_t>(kept));
        ts.count = kept;
        ts.position = 0;
        int32_t room = ts.bytes.capacity - kept;
        int32_t got = room > 0 ? ts.bufferStream->Read(ts.bytes.data + kept, room) : 0;
        if (got <= 0) NTextStream::ThrowEndOfData();
        ts.count = kept + (got < room ? got : room);
    }
    const uint8_t* p = ts.bytes.data + ts.position;
    ts.position += 2;
    return static_cast<char16_t>(p[0] | p[1] << 8);
}

// Gathers the units of one line 64 at a time before they reach the string.
class LineGatherer {
public:
    explicit LineGatherer(NString& line) : line_(line) {}
    void Add(char16_t u) {
        units_[n_++] = u;
        if (n_ == Size) Flush();
    }
    void Flush() {
        if (n_ > 0) line_.Append(NString(units_, n_));
        n_ = 0;
    }

private:
    static constexpr int32_t Size = 64;
    NString& line_;
    char16_t units_[Size];
    int32_t n_ = 0;
};

// Most units one step of a line reader delivers.
constexpr int32_t MaxStepUnits = UTF8Decoder::MaxUnits;

// Nothing is left over at the end of the data.
struct NoRest {
    int32_t operator()(char16_t*) const noexcept { return 0; }
};

// The line reader of every codec; next(units) delivers the next 0 to
// MaxStepUnits units from the buffer and returns their count; rest(units)
// delivers what is left over when the data ends (a cut sequence).
template <class Next, class Rest = NoRest>
bool ReadLineWith(NString& line, Next&& next, Rest&& rest = Rest()) {
    line.Clear();
    LineGatherer gathered(line);
    auto add = [&gathered](const char16_t* units, int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            char16_t u = units[i];
            if (u == 13) continue;
            if (u == 10 || u == 0) {
                gathered.Flush();
                return true;
            }
            gathered.Add(u);
        }
        return false;
    };
    try {
        for (;;) {
            char16_t units[MaxStepUnits];
            if (add(units, next(units))) return true;
        }
    } catch (const NException&) {
        // End of data, or the buffer stream failed: the line so far is the result.
        try {
            char16_t units[MaxStepUnits];
            add(units, rest(units));
            gathered.Flush();
        } catch (const NException&) {
        }
        return !line.IsEmpty();
    }
}

// Stores one UTF-16 unit, low byte first: the buffer is written out first
// when fewer than 2 bytes are free; a buffer too small for one unit passes
// the unit straight through.
void PutUnit16(NTextStream& stream, char16_t u) {
    const uint8_t pair[2] = {static_cast<uint8_t>(u & 0xFF), static_cast<uint8_t>(u >> 8)};
    if (stream.count >= stream.bytes.capacity - 1 && stream.count > 0) {
        stream.bufferStream->Write(stream.bytes.data, stream.count);
        stream.count = 0;
    }
    if (stream.bytes.capacity - stream.count < 2) {
        stream.bufferStream->Write(pair, 2);
        return;
    }
    stream.bytes.data[stream.count++] = pair[0];
    stream.bytes.data[stream.count++] = pair[1];
}

// Bytes produced unit by unit are gathered here and stored in pieces.
class ChunkedPut {
public:
    explicit ChunkedPut(NTextStream& ts) : ts_(ts) {}
    void Put(uint8_t b) {
        chunk_[n_++] = b;
        if (n_ == Size) Flush();
    }
    void Flush() {
        ts_.PutBytes(chunk_, n_);
        n_ = 0;
    }

private:
    static constexpr int32_t Size = 256;
    NTextStream& ts_;
    uint8_t chunk_[Size];
    int32_t n_ = 0;
};

int32_t DataSize(const NDataBlock* block) noexcept {
    return block != nullptr && block->data != nullptr && block->size > 0 ? block->size : 0;
}

}  // namespace

// ---- Codec -------------------------------------------------------------------

void Codec::WriteLine(NTextStream& stream, const NString& text) const {
    NString line = text;
    line.AppendLineBreak();
    WriteText(stream, line);
}

void Codec::WriteUnits(NTextStream& stream, const char16_t* units, int32_t count) const {
    WriteText(stream, NString(units, count));
}

bool Codec::ReadLineUnits(NTextStream& stream, UnitBuffer& line) const {
    NString text;
    bool result = ReadLine(stream, text);
    line.Clear();
    char16_t* out = line.Reserve(text.Length());
    for (int32_t i = 0; i < text.Length(); ++i) out[i] = text.CharAt(i);
    line.SetLength(text.Length());
    return result;
}

void UnitBuffer::Grow(int32_t n) {
    int64_t wanted = static_cast<int64_t>(length_) + n;
    // Doubling, or exactly what is wanted when that is more: a buffer for a
    // whole input of many MB must not round up to a power of two.
    int64_t capacity = capacity_ < 32 ? 64 : 2 * static_cast<int64_t>(capacity_);
    if (capacity < wanted) capacity = wanted;
    if (capacity > 0x3FFFFFFF) NThrowOutOfMemory();
    void* fresh = std::realloc(units_, static_cast<size_t>(capacity) * sizeof(char16_t));
    if (fresh == nullptr) NThrowOutOfMemory();
    units_ = static_cast<char16_t*>(fresh);
    capacity_ = static_cast<int32_t>(capacity);
}

// ---- ASCII -----------------------------------------------------------------

NString ASCIICodec::GetName() const { return "ascii"; }

NString ASCIICodec::Decode(const NDataBlock* block) const {
    int32_t size = DataSize(block);
    UnitWriter out(size);
    for (int32_t i = 0; i < size && block->data[i] != 0; ++i)
        out.Put(NString::Widen(static_cast<char>(block->data[i])));
    return out.Finish();
}

NDataBlockHolder ASCIICodec::Encode(const NString& text, bool terminate) const {
    return TextToAsciiDataBlock(text, terminate);
}

bool ASCIICodec::ReadLine(NTextStream& stream, NString& line) const {
    return ReadLineWith(line, [&](char16_t* units) {
        units[0] = NString::Widen(static_cast<char>(NextByte(stream)));
        return 1;
    });
}

void ASCIICodec::WriteText(NTextStream& stream, const NString& text) const {
    ChunkedPut put(stream);
    for (int32_t i = 0, n = text.Length(); i < n; ++i) put.Put(static_cast<uint8_t>(text[i] & 0xFF));
    put.Flush();
}

// ---- UTF-8 -------------------------------------------------------------------

NString UTF8Codec::GetName() const { return "utf8"; }

NString UTF8Codec::Decode(const NDataBlock* block) const {
    int32_t size = DataSize(block);
    UnitWriter writer(size);  // never more units than bytes
    char16_t* out = writer.Units();
    const uint8_t* p = size > 0 ? block->data : nullptr;
    const uint8_t* const end = p + size;
    UTF8Decoder decoder;
    while (p < end) {
        // Here no sequence is open. Well-formed sequences that lie wholly
        // inside the data are decoded directly, with the decoder's results;
        // the rest (the zero byte, ill-formed or cut sequences) goes through
        // the decoder until it is idle again.
        while (end - p >= 8) {
            // Eight ASCII bytes without a zero at a time.
            uint64_t w;
            std::memcpy(&w, p, 8);
            // A byte of 0x80 or more sets its top bit in w; the first zero byte
            // (all bytes below 0x80) sets it in w - 0x0101...
            if (((w | (w - 0x0101010101010101u)) & 0x8080808080808080u) != 0) break;
            for (int k = 0; k < 8; ++k) out[k] = p[k];
            out += 8;
            p += 8;
        }
        uint32_t b = 0;
        while (p < end && (b = p[0]) - 1u < 0x7Fu) {
            *out++ = static_cast<char16_t>(b);
            ++p;
        }
        if (p == end) break;
        const ptrdiff_t left = end - p;
        // The value ranges below turn away overlong forms, surrogates and
        // values above U+10FFFF, which the decoder replaces.
        if ((b & 0xE0) == 0xC0 && b >= 0xC2 && left >= 2 && (p[1] & 0xC0) == 0x80) {
            *out++ = static_cast<char16_t>((b & 0x1F) << 6 | (p[1] & 0x3Fu));
            p += 2;
            continue;
        }
        if ((b & 0xF0) == 0xE0 && left >= 3 && ((p[1] & 0xC0) | (p[2] & 0xC0) >> 2) == 0xA0) {
            const uint32_t v = (b & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
            if (v >= 0x800 && !NUnicode::IsSurrogate(v)) {
                if (v != 0xFEFF) *out++ = static_cast<char16_t>(v);
                p += 3;
                continue;
            }
        } else if ((b & 0xF8) == 0xF0 && left >= 4 &&
                   ((p[1] & 0xC0) | (p[2] & 0xC0) >> 2 | (p[3] & 0xC0) >> 4) == 0xA8) {
            const uint32_t v = (b & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
            if (v >= 0x10000 && v <= 0x10FFFF) {
                out += NUnicode::WriteUTF16(v, out);
                p += 4;
                continue;
            }
        }
        do {
            char16_t units[UTF8Decoder::MaxUnits];
            int32_t n = decoder.Feed(*p++, units);
            if (n == UTF8Decoder::EndMark) return writer.Finish(out);
            for (int32_t k = 0; k < n; ++k) {
                if (units[k] == 0) return writer.Finish(out);
                *out++ = units[k];
            }
        } while (p < end && !decoder.Idle());
    }
    char16_t units[UTF8Decoder::MaxUnits];
    int32_t n = decoder.Finish(units);
    for (int32_t k = 0; k < n; ++k) *out++ = units[k];
    return writer.Finish(out);
}

NDataBlockHolder UTF8Codec::Encode(const NString& text, bool terminate) const {
    // One encoder for the whole library: the text type's own.
    return text.ToUTF8(terminate);
}

bool UTF8Codec::ReadLine(NTextStream& stream, NString& line) const {
    // A line begins with no sequence open: a line end inside a sequence has
    // broken it already.
    UTF8Decoder decoder;
    return ReadLineWith(
        line,
        [&](char16_t* units) {
            const int32_t n = decoder.Feed(NextByte(stream), units);
            if (n != UTF8Decoder::EndMark) return n;
            units[0] = 0;
            return 1;
        },
        [&](char16_t* units) { return decoder.Finish(units); });
}

bool UTF8Codec::ReadLineUnits(NTextStream& stream, UnitBuffer& line) const {
    line.Clear();
    // A line begins with no sequence open: a line end inside a sequence has
    // broken it already.
    UTF8Decoder decoder;
    for (;;) {
        if (stream.position >= stream.count) {
            bool more = true;
            try {
                Refill(stream);
            } catch (const NException&) {
                // End of data, or the buffer stream failed: the line so far
                // and what a cut sequence gives make the line.
                more = false;
            }
            if (!more) {
                char16_t units[UTF8Decoder::MaxUnits];
                line.Append(units, decoder.Finish(units));
                return line.Length() > 0;
            }
        }
        const uint8_t* p = stream.bytes.data + stream.position;
        const uint8_t* const end = stream.bytes.data + stream.count;
        if (decoder.Idle()) {
            // Runs of ASCII bytes other than the zero byte, the line feed and
            // the carriage return are the units themselves.
            char16_t* const first = line.Reserve(static_cast<int32_t>(end - p));
            char16_t* out = first;
            constexpr uint64_t ones = 0x0101010101010101u;
            constexpr uint64_t highs = 0x8080808080808080u;
            while (end - p >= 8) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                // A byte with its top bit set, or (all bytes below 0x80) a
                // byte equal to 0, 10 or 13, sets a top bit here.
                const uint64_t lf = w ^ (ones * 10);
                const uint64_t cr = w ^ (ones * 13);
                if (((w | (w - ones) | (lf - ones) | (cr - ones)) & highs) != 0) break;
                for (int k = 0; k < 8; ++k) out[k] = p[k];
                out += 8;
                p += 8;
            }
            while (p < end && *p - 1u < 0x7Fu && *p != 10 && *p != 13) *out++ = *p++;
            line.SetLength(line.Length() + static_cast<int32_t>(out - first));
            stream.position = static_cast<int32_t>(p - stream.bytes.data);
            if (p == end) continue;
        }
        char16_t units[UTF8Decoder::MaxUnits];
        const int32_t n = decoder.Feed(*p, units);
        ++stream.position;
        if (n == UTF8Decoder::EndMark) return true;
        for (int32_t k = 0; k < n; ++k) {
            const char16_t u = units[k];
            if (u == 13) continue;
            if (u == 10 || u == 0) return true;
            line.Append(&u, 1);
        }
    }
}

void UTF8Codec::DecodeLines(const uint8_t* bytes, int32_t size, UnitBuffer& out) {
    if (size <= 0) return;
    // No text grows when decoded: at most one unit per byte (an ill-formed
    // sequence gives one U+FFFD for one or more bytes); the room for one
    // more decoder step is only a margin.
    char16_t* const first = out.Reserve(size + UTF8Decoder::MaxUnits);
    char16_t* o = first;
    const uint8_t* p = bytes;
    const uint8_t* const end = bytes + size;
    UTF8Decoder decoder;
    while (p < end) {
        if (decoder.Idle()) {
            // Runs of ASCII bytes other than the zero byte and the carriage
            // return are the units themselves (a line feed included).
#if defined(__SSE2__)
            const __m128i zero = _mm_setzero_si128();
            const __m128i cr = _mm_set1_epi8(13);
            // Two blocks a step with one test for both: a byte with its top
            // bit set, or a stop byte made all ones, leaves its mark.
            while (end - p >= 32) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
                const __m128i marks =
                    _mm_or_si128(_mm_or_si128(_mm_or_si128(a, _mm_cmpeq_epi8(a, zero)), _mm_cmpeq_epi8(a, cr)),
                                 _mm_or_si128(_mm_or_si128(b, _mm_cmpeq_epi8(b, zero)), _mm_cmpeq_epi8(b, cr)));
                if (_mm_movemask_epi8(marks) != 0) break;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(a, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(a, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), _mm_unpacklo_epi8(b, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 24), _mm_unpackhi_epi8(b, zero));
                o += 32;
                p += 32;
            }
            while (end - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, cr));
                if ((_mm_movemask_epi8(v) | _mm_movemask_epi8(stop)) != 0) break;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
                o += 16;
                p += 16;
            }
#endif
            while (p < end && *p - 1u < 0x7Fu && *p != 13) *o++ = *p++;
            if (p == end) break;
        }
        char16_t units[UTF8Decoder::MaxUnits];
        const int32_t n = decoder.Feed(*p++, units);
        if (n == UTF8Decoder::EndMark) {
            *o++ = u'\n';
            continue;
        }
        for (int32_t k = 0; k < n; ++k) {
            const char16_t u = units[k];
            if (u == 13) continue;
            // A zero byte that broke a sequence gives U+FFFD, then 0: a line end.
            *o++ = u == 0 ? u'\n' : u;
        }
    }
    char16_t units[UTF8Decoder::MaxUnits];
    const int32_t n = decoder.Finish(units);
    for (int32_t k = 0; k < n; ++k) *o++ = units[k];
    out.SetLength(out.Length() + static_cast<int32_t>(o - first));
}

void UTF8Codec::WriteText(NTextStream& stream, const NString& text) const {
    if (const char16_t* units = text.Text16()) {
        WriteUnits(stream, units, text.Length());
        return;
    }
    NDataBlockHolder utf8(text.ToUTF8(false));
    stream.PutBytes(utf8->data, utf8->size);
}

void UTF8Codec::WriteUnits(NTextStream& stream, const char16_t* units, int32_t count) const {
    // Runs of ASCII units are their own bytes and go straight into the
    // buffer; other units go through the encoder a piece at a time.
    constexpr int32_t Step = 256;
    const char16_t* const end = units + count;
    while (units < end) {
        if (stream.count >= stream.bytes.capacity && stream.count > 0) {
            stream.bufferStream->Write(stream.bytes.data, stream.count);
            stream.count = 0;
        }
        const int32_t room = stream.bytes.capacity - stream.count;
        if (room > 0) {
            uint8_t* d = stream.bytes.data + stream.count;
            const char16_t* const stop = end - units < room ? end : units + room;
            const char16_t* p = units;
            while (stop - p >= 4) {
                uint64_t w;
                std::memcpy(&w, p, 8);
                if ((w & 0xFF80FF80FF80FF80u) != 0) break;
                for (int k = 0; k < 4; ++k) d[k] = static_cast<uint8_t>(p[k]);
                d += 4;
                p += 4;
            }
            while (p < stop && *p < 0x80) *d++ = static_cast<uint8_t>(*p++);
            if (p != units) {
                stream.count += static_cast<int32_t>(p - units);
                units = p;
                continue;
            }
        }
        // A piece of units up to the next ASCII one (any units when there is
        // no buffer); a pair cut at the end of a piece would encode as two
        // replacement characters.
        const char16_t* q = units;
        while (q < end && q - units < Step && (room <= 0 || *q >= 0x80)) ++q;
        int32_t k = static_cast<int32_t>(q - units);
        if (q < end && k > 1 && NUnicode::IsHighSurrogate(q[-1])) --k;
        uint8_t bytes[3 * Step];
        stream.PutBytes(bytes, NUnicode::EncodeUTF8(units, k, bytes));
        units += k;
    }
}

// ---- UTF-16 ------------------------------------------------------------------

NString UTF16Codec::GetName() const { return "utf16"; }

// Every unit passes unchanged both ways, unpaired surrogates included: UTF-16 text holds any unit, so
// nothing is lost that a replacement would have to mend, and a name's lone surrogates (U+DC80 to U+DCFF,
// core/text/NUnicode.h) come back as they were written.

NString UTF16Codec::Decode(const NDataBlock* block) const {
    int32_t units = DataSize(block) / 2;
    UnitWriter out(units);
    for (int32_t i = 0; i < units; ++i) {
        auto u = static_cast<char16_t>(block->data[2 * i] | block->data[2 * i + 1] << 8);
        if (u == 0) break;
        out.Put(u);
    }
    return out.Finish();
}

NDataBlockHolder UTF16Codec::Encode(const NString& text, bool terminate) const {
    int32_t n = text.Length();
    ByteWriter out(2 * (n + (terminate ? 1 : 0)));
    for (int32_t i = 0; i < n; ++i) {
        out.Put(static_cast<uint8_t>(text[i] & 0xFF));
        out.Put(static_cast<uint8_t>(text[i] >> 8));
    }
    if (terminate) {
        out.Put(0);
        out.Put(0);
    }
    return out.Finish();
}

void UTF16Codec::ReadHeader(NStream& target) const {
    uint8_t mark[2];
    if (target.Read(&mark[0], 1) < 1) NStream::ThrowReadError();
    if (target.Read(&mark[1], 1) < 1) NStream::ThrowReadError();
    if (mark[0] != 0xFF || mark[1] != 0xFE) NThrowGeneral("Invalid UTF8 header.");
}

void UTF16Codec::WriteHeader(NStream& target) const {
    const uint8_t mark[2] = {0xFF, 0xFE};
    target.Write(mark, 2);
}

bool UTF16Codec::ReadLine(NTextStream& stream, NString& line) const {
    return ReadLineWith(line, [&](char16_t* units) {
        units[0] = NextUnit16(stream);
        return 1;
    });
}

void UTF16Codec::WriteText(NTextStream& stream, const NString& text) const {
    for (int32_t i = 0, n = text.Length(); i < n; ++i) PutUnit16(stream, text[i]);
}

// ---- Table codecs --------------------------------------------------------------

NString TableCodec::GetName() const { return page_->names[0]; }

NString TableCodec::Decode(const NDataBlock* block) const {
    int32_t size = DataSize(block);
    UnitWriter out(size);
    for (int32_t i = 0; i < size; ++i) {
        uint8_t b = block->data[i];
        if (b == 0) break;
        out.Put(b < 0x80 ? static_cast<char16_t>(b) : page_->high[b - 0x80]);
    }
    return out.Finish();
}

void TableCodec::FillReverseMap() const {
    CodePage& page = *page_;
    if (page.reverseCount > 0) return;
    for (int32_t b = 0x80; b <= 0xFF; ++b) {
        char16_t c = page.high[b - 0x80];
        NList<ReverseEntry>& bucket = page.reverseMap[c & 0x1F];
        // Before the entries of the same character, so that these end up by descending byte.
        int32_t at =
            NLowerBound(bucket.Items(), bucket.Count(), [c](const ReverseEntry& e) { return e.character - c; });
        bucket.Insert(at, ReverseEntry{c, static_cast<uint8_t>(b)});
        ++page.reverseCount;
    }
}

void TableCodec::EnsureReverseMap() const {
    std::call_once(page_->reverseOnce, [this] { FillReverseMap(); });
}

int32_t TableCodec::FindByte(char16_t unit) const noexcept {
    const NList<ReverseEntry>& bucket = page_->reverseMap[unit & 0x1F];
    const int32_t at = NFindSorted(bucket.Items(), bucket.Count(), 0, bucket.Count() - 1,
                                   [unit](const ReverseEntry& e) { return e.character - unit; });
    return at >= 0 ? bucket[at].byte : -1;
}

NDataBlockHolder TableCodec::Encode(const NString& text, bool terminate) const {
    EnsureReverseMap();
    int32_t n = text.Length();
    ByteWriter out(n + (terminate ? 1 : 0));
    for (int32_t i = 0; i < n; ++i) {
        char16_t u = text[i];
        int32_t b = u < 0x80 ? u : FindByte(u);
        if (b >= 0) out.Put(static_cast<uint8_t>(b));
    }
    if (terminate) out.Put(0);
    return out.Finish();
}

bool TableCodec::ReadLine(NTextStream& stream, NString& line) const {
    return ReadLineWith(line, [&](char16_t* units) {
        uint8_t b = NextByte(stream);
        units[0] = b < 0x80 ? static_cast<char16_t>(b) : page_->high[b - 0x80];
        return 1;
    });
}

void TableCodec::WriteText(NTextStream& stream, const NString& text) const {
    EnsureReverseMap();
    ChunkedPut put(stream);
    for (int32_t i = 0, n = text.Length(); i < n; ++i) {
        char16_t u = text[i];
        int32_t b = u < 0x80 ? u : FindByte(u);
        if (b >= 0) put.Put(static_cast<uint8_t>(b));
    }
    put.Flush();
}

// ---- The globals and the name registry -------------------------------------------

namespace {

constinit CodePage codePages[TableCodecCount] = {
#include "streams/codecs/tools/NCodePageTables.inc"
};

constinit const ASCIICodec asciiCodec;
constinit const UTF8Codec utf8Codec;
constinit const UTF16Codec utf16Codec;

constinit const TableCodec tableCodecs[TableCodecCount] = {
    TableCodec(&codePages[0]),  TableCodec(&codePages[1]),  TableCodec(&codePages[2]),  TableCodec(&codePages[3]),
    TableCodec(&codePages[4]),  TableCodec(&codePages[5]),  TableCodec(&codePages[6]),  TableCodec(&codePages[7]),
    TableCodec(&codePages[8]),  TableCodec(&codePages[9]),  TableCodec(&codePages[10]), TableCodec(&codePages[11]),
    TableCodec(&codePages[12]), TableCodec(&codePages[13]), TableCodec(&codePages[14]), TableCodec(&codePages[15]),
    TableCodec(&codePages[16]), TableCodec(&codePages[17]), TableCodec(&codePages[18]), TableCodec(&codePages[19]),
    TableCodec(&codePages[20]), TableCodec(&codePages[21]), TableCodec(&codePages[22]), TableCodec(&codePages[23]),
    TableCodec(&codePages[24]), TableCodec(&codePages[25]), TableCodec(&codePages[26]), TableCodec(&codePages[27]),
};

struct RegistryEntry {
    NString name;  // refers to the code page's static name
    const TableCodec* codec;
};

struct Registry {
    NList<RegistryEntry> buckets[32];
    int32_t count = 0;
    bool filled = false;
    std::once_flag once;

    void Fill() {
        for (const TableCodec& codec : tableCodecs) {
            for (const char* const* name = codec.Page().names; *name != nullptr; ++name) {
                RegistryEntry entry{NString(*name), &codec};
                buckets[entry.name.Hash() & 0x1F].InsertSortedByName(entry);
                ++count;
            }
        }
        filled = true;
    }
};

constinit Registry registry;

bool IsName(const NString& name, const char* a, const char* b) {
    return name.CompareNoCase(a) == 0 || name.CompareNoCase(b) == 0;
}

}  // namespace

const Codec& ASCII() { return asciiCodec; }
const Codec& UTF8() { return utf8Codec; }
const Codec& UTF16() { return utf16Codec; }
const TableCodec& Table(int32_t index) { return tableCodecs[index]; }

const Codec* GetCodec(const NString& name) {
    if (name.IsEmpty()) return &asciiCodec;
    if (IsName(name, "utf8", "utf-8")) return &utf8Codec;
    if (IsName(name, "utf16", "utf-16")) return &utf16Codec;
    std::call_once(registry.once, [] { registry.Fill(); });
    const NList<RegistryEntry>& bucket = registry.buckets[name.Hash() & 0x1F];
    int32_t index = bucket.FindSortedByName(0, bucket.Count() - 1, name);
    if (index >= 0) return bucket[index].codec;
    NThrowGeneral(NStream::FillMessage("No codec found for encoding {0}.", name));
}

}  // namespace NEncoding
