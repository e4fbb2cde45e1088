#include "streams/xml/NMLParser.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/NException.h"
#include "core/NFailure.h"
#include "core/text/NString.h"
#include "core/threads/NSpareObjects.h"
#include "streams/codecs/NEncoding.h"
#include "streams/NMemoryStream.h"
#include "streams/NStream.h"
#include "streams/codecs/NTextStream.h"

namespace {

// The index of the first unit from start on that is a, b or c, or end.
int32_t FindFirstOf(const char16_t* units, int32_t start, int32_t end, char16_t a, char16_t b, char16_t c) {
    int32_t i = start;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(static_cast<short>(a));
    const __m128i vb = _mm_set1_epi16(static_cast<short>(b));
    const __m128i vc = _mm_set1_epi16(static_cast<short>(c));
    for (; end - i >= 8; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, va), _mm_cmpeq_epi16(v, vb)), _mm_cmpeq_epi16(v, vc));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
#endif
    while (i < end && units[i] != a && units[i] != b && units[i] != c) ++i;
    return i;
}

#if defined(__SSE2__)
// Two bits a unit for the sixteen units from units on, set where test
// holds (test takes eight units and gives eight 16-bit lanes of all ones
// or zeros).
template <class Test>
inline uint64_t UnitMask16(const char16_t* units, Test&& test) noexcept {
    const auto half = [&](const char16_t* at) {
        return static_cast<uint32_t>(_mm_movemask_epi8(test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)))));
    };
    return half(units) | static_cast<uint64_t>(half(units + 8)) << 16;
}

// Whether the first unit of a mask (UnitMask16) that is set is the one at
// offset.
inline bool FirstSetAt(uint64_t mask, int32_t offset) noexcept {
    if (static_cast<uint32_t>(offset) >= 16) return false;
    return (mask & ((uint64_t{4} << (2 * offset)) - 1)) == uint64_t{3} << (2 * offset);
}

// The quotes, line feeds and ampersands among the sixteen units from units
// on (UnitMask16): what ends a double-quoted value's plain run.
inline uint64_t ValueStops16(const char16_t* units) noexcept {
    return UnitMask16(units, [](__m128i v) {
        return _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(u'"')), _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n'))),
            _mm_cmpeq_epi16(v, _mm_set1_epi16(u'&')));
    });
}
#endif

// The end of a double-quoted value of the whole input from start on: the
// first quote, line feed or ampersand (FindFirstOf), or end. Most values
// end within sixteen units, which are looked at in one step: the padding
// after the input makes them readable from any position.
inline int32_t ValueEnd(const char16_t* units, int32_t start, int32_t end) {
#if defined(__SSE2__)
    const uint64_t stops = ValueStops16(units + start);
    if (stops != 0) {
        const int32_t at = start + __builtin_ctzll(stops) / 2;
        return at < end ? at : end;
    }
    if (end - start <= 16) return end;
    return FindFirstOf(units, start + 16, end, u'"', u'\n', u'&');
#else
    return FindFirstOf(units, start, end, u'"', u'\n', u'&');
#endif
}

// Whether ValueEnd would find the end of the value from units on at
// offset: one step, for offsets below sixteen.
inline bool ValueEndsAt(const char16_t* units, int32_t offset) noexcept {
#if defined(__SSE2__)
    return FirstSetAt(ValueStops16(units), offset);
#else
    (void)units;
    (void)offset;
    return false;
#endif
}

// Whether the first count units (1 to 8) of a and b are equal; eight units
// of each are readable. Neither needs any alignment (b is a kept copy).
inline bool SameUnits(const char16_t* a, const char16_t* b, int32_t count) noexcept {
#if defined(__SSE2__)
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const unsigned wanted = (1u << (2 * count)) - 1;
    return (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(va, vb))) & wanted) == wanted;
#else
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(char16_t)) == 0;
#endif
}

// Whether the first count units (1 to 16) of a and b are equal; sixteen
// units of each are readable. Neither needs any alignment (b is a kept copy).
inline bool SameUnits16(const char16_t* a, const char16_t* b, int32_t count) noexcept {
#if defined(__SSE2__)
    const auto* pa = reinterpret_cast<const __m128i*>(a);
    const auto* pb = reinterpret_cast<const __m128i*>(b);
    const uint32_t low =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(pa), _mm_loadu_si128(pb))));
    const uint32_t high =
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1))));
    const uint32_t wanted = static_cast<uint32_t>((uint64_t{1} << (2 * count)) - 1);
    return ((low | high << 16) & wanted) == wanted;
#else
    return std::memcmp(a, b, static_cast<size_t>(count) * sizeof(char16_t)) == 0;
#endif
}

[[noreturn]] void FailNoEndingDelimiter() {
    NThrowStreamFailure(TranslateText("Invalid file contents. ") + TranslateText("No ending delimiter found."));
}

// Entity references decoded in place; most texts and values have none and
// are kept as they are, shared.
void DecodeEntities(NString& text) {
    const char16_t* units = text.Text16();
    if (units == nullptr) {
        // A literal (a single space for whitespace between tags).
        const char* bytes = text.LiteralText();
        while (*bytes != 0 && *bytes != '&') ++bytes;
        if (*bytes == 0) return;
    } else {
        const int32_t length = text.Length();
        if (FindFirstOf(units, 0, length, u'&', u'&', u'&') == length) return;
    }
    text = NEntityTable::Decode(text);
}

}  // namespace

// ---- Scanner ---------------------------------------------------------------------

namespace {

// Kept between readers and parses by any thread, rather than per thread:
// nothing needs cleaning up when a thread ends.
template <class T>
NSpareObjects<T>& XMLSpares() {
    static NSpareObjects<T> spares;
    return spares;
}

}  // namespace

NMLReader::NMLReader(NTextStream* stream) : stream_(stream) { FillClassTable(); }

NMLReader::~NMLReader() { XMLSpares<NameSlots>().Give(std::move(nameSlots_)); }

void NMLReader::FillClassTable() {
    for (int32_t c = 0; c < 256; ++c) classes_[c] = c <= 32 ? Separator : NameCharacter;
    for (const char* s = "<>\"/!="; *s != 0; ++s) classes_[static_cast<uint8_t>(*s)] = Special;
}

namespace {

// Element and attribute names in ASCII, kept for the life of the process so
// that the texts of names read are literals: copying and releasing them then
// costs nothing, where a shared heap text costs an atomic count each time.
// Documents use a small set of names; the pool stops growing at a fixed size
// (names met after that are read as texts of their own), so that documents
// full of made-up names cannot make it grow without bound.
class NamePool {
public:
    // The pooled literal for the units, or null when they are not ASCII or
    // the pool is full. Names found cost no lock: slots are only ever filled,
    // each once, so a reader that sees a slot's text sees the whole text.
    const char* Find(const char16_t* units, int32_t count) {
        uint32_t h = 2166136261u;
        char16_t any = 0;
        bool zero = false;
        for (int32_t i = 0; i < count; ++i) {
            any |= units[i];
            zero |= units[i] == 0;
            h = (h ^ units[i]) * 16777619u;
        }
        // A zero unit cannot stand in a 0-terminated literal.
        if (any >= 0x80 || zero) return nullptr;
        uint32_t i = h & (SlotCount - 1);
        for (;; i = (i + 1) & (SlotCount - 1)) {
            const char* held = slots_[i].load(std::memory_order_acquire);
            if (held == nullptr) break;
            if (Matches(held, units, count)) return held;
        }
        // A full pool stays full: a document of made-up names costs no lock.
        if (full_.load(std::memory_order_relaxed)) return nullptr;
        const AddingHold hold(adding_);
        // Another thread may have filled slots since: probe on from the empty one.
        for (;; i = (i + 1) & (SlotCount - 1)) {
            const char* held = slots_[i].load(std::memory_order_relaxed);
            if (held == nullptr) break;
            if (Matches(held, units, count)) return held;
        }
        if (names_ + 1 > SlotCount / 2 || used_ + 2 > Capacity) {
            // Not even a one-letter name fits any more.
            full_.store(true, std::memory_order_relaxed);
            return nullptr;
        }
        if (used_ + count + 1 > Capacity) return nullptr;
        char* text = bytes_ + used_;
        for (int32_t k = 0; k < count; ++k) text[k] = static_cast<char>(units[k]);
        text[count] = 0;
        used_ += count + 1;
        ++names_;
        slots_[i].store(text, std::memory_order_release);
        return text;
    }

    // The one pool, in the module's static storage: its texts may be
    // referred to until the module itself goes, and nothing of it is left on
    // the heap when a host unloads the module. It has nothing to destroy.
    static NamePool& Shared() {
        static constinit NamePool pool;
        return pool;
    }

private:
    static bool Matches(const char* held, const char16_t* units, int32_t count) noexcept {
        int32_t k = 0;
        while (k < count && static_cast<unsigned char>(held[k]) == units[k]) ++k;
        return k == count && held[k] == 0;
    }

    static constexpr int32_t Capacity = 65536;
    static constexpr int32_t SlotCount = 8192;
    // Adding a name takes a moment and happens a few hundred times in a process's life: a flag
    // spun on, which, unlike a system mutex, needs no making and no destroying.
    struct AddingHold {
        explicit AddingHold(std::atomic_flag& flag) noexcept : flag_(flag) {
            while (flag_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
        }
        ~AddingHold() { flag_.clear(std::memory_order_release); }
        AddingHold(const AddingHold&) = delete;
        AddingHold& operator=(const AddingHold&) = delete;

    private:
        std::atomic_flag& flag_;
    };
    std::atomic_flag adding_;
    char bytes_[Capacity] = {};
    std::atomic<const char*> slots_[SlotCount] = {};
    int32_t used_ = 0;
    int32_t names_ = 0;
    std::atomic<bool> full_{false};
};
static_assert(std::is_trivially_destructible_v<NamePool>, "the pool's texts must outlive every destructor");

}  // namespace

NString NMLReader::SharedTexts::Get(const char16_t* units, int32_t count, bool name) {
    // Values are mostly unique: a slot of the document's arena is cheaper
    // than looking them up.
    if (!name) return arena_.Make(units, count);
    if (count > LongestShared || count <= 0) return NString(units, count);
    // Names are nearly always in the pool.
    if (const char* pooled = NamePool::Shared().Find(units, count)) return NString::Literal(pooled, count);
    // Four units a step: the hash only picks a slot (the units are compared
    // in full), and one multiplication per unit made it the reader's
    // costliest loop.
    uint64_t h = static_cast<uint64_t>(count);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t w;
        std::memcpy(&w, units + i, sizeof w);
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
    }
    for (; i < count; ++i) h = (h ^ units[i]) * 0x9E3779B97F4A7C15u;
    if (!texts_) texts_ = std::make_unique<NString[]>(SlotCount);
    NString& slot = texts_[(h >> 40) & (SlotCount - 1)];
    if (slot.Length() == count) {
        i = 0;
        if (const char16_t* held = slot.Text16()) {
            if (std::memcmp(held, units, static_cast<size_t>(count) * sizeof(char16_t)) == 0) return slot;
        } else {
            while (i < count && NString::Widen(slot.LiteralText()[i]) == units[i]) ++i;
            if (i == count) return slot;
        }
    }
    slot = arena_.Make(units, count);
    return slot;
}

namespace {

// Units read after the whole input's end by the block scans and the copies
// of short values; zeros, which end every name and word. Sixteen units can
// be read from any position of the whole input.
constexpr int32_t Padding = 16;

// The first four units (fewer: zeros after them) as one word. Four units
// are readable from any name of the whole input: the padding follows it.
uint64_t FirstUnits(const char16_t* units, int32_t count) noexcept {
    uint64_t w;
    std::memcpy(&w, units, sizeof w);
    return count >= 4 ? w : w & ((uint64_t{1} << (16 * count)) - 1);
}

}  // namespace

inline int32_t NMLReader::NameEnd(int32_t start) const noexcept {
    const char16_t* units = line_.Units();
    int32_t i = start;
#if defined(__SSE2__)
    // Not a name character: 0 to 34 (the separators, "!" and the quote),
    // "/", or 60 to 62 ("<", "=" and ">"): three tests instead of seven.
    const __m128i zero = _mm_setzero_si128();
    for (;; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        __m128i stop = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(u'"')), zero);
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16(u'/')));
        const __m128i angle = _mm_sub_epi16(v, _mm_set1_epi16(u'<'));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(_mm_subs_epu16(angle, _mm_set1_epi16(2)), zero));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) {
            i += __builtin_ctz(static_cast<unsigned>(mask)) / 2;
            break;
        }
    }
#else
    while (ClassOf(units[i]) == NameCharacter) ++i;
#endif
    // The zeros after the input stop every scan at its end.
    return i < line_.Length() ? i : line_.Length();
}

inline int32_t NMLReader::NameEndAsBefore(int32_t start) noexcept {
#if defined(__SSE2__)
    const uint64_t stops = UnitMask16(line_.Units() + start, [](__m128i v) {
        const __m128i zero = _mm_setzero_si128();
        __m128i stop = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(u'"')), zero);
        stop = _mm_or_si128(stop, _mm_cmpeq_epi16(v, _mm_set1_epi16(u'/')));
        const __m128i angle = _mm_sub_epi16(v, _mm_set1_epi16(u'<'));
        return _mm_or_si128(stop, _mm_cmpeq_epi16(_mm_subs_epu16(angle, _mm_set1_epi16(2)), zero));
    });
    // A stop in the padding is the input's end, as NameEnd finds it.
    if (FirstSetAt(stops, nameRun_) && start + nameRun_ <= line_.Length()) [[likely]]
        return start + nameRun_;
#endif
    const int32_t end = NameEnd(start);
    nameRun_ = end - start;
    return end;
}

inline int32_t NMLReader::SeparatorsEndAsBefore(int32_t start) noexcept {
#if defined(__SSE2__)
    // Set where a unit is not a separator (above 32).
    const uint64_t others = UnitMask16(line_.Units() + start, [](__m128i v) {
        return _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(32)), _mm_setzero_si128()),
                             _mm_set1_epi16(-1));
    });
    if (FirstSetAt(others, separatorRun_)) [[likely]]
        return start + separatorRun_;
#endif
    const int32_t end = SeparatorsEnd(start);
    separatorRun_ = end - start;
    return end;
}

inline int32_t NMLReader::SeparatorsEnd(int32_t start) const noexcept {
    const char16_t* units = line_.Units();
    const int32_t length = line_.Length();
    int32_t i = start;
    // Most runs are short (one space, a line end and a few tabs): the first
    // unit alone decides most calls.
    if (i >= length || units[i] > 32) return i;
#if defined(__SSE2__)
    // The padding zeros are separators too: the loop ends at the input's end.
    const __m128i space = _mm_set1_epi16(32);
    const __m128i zero = _mm_setzero_si128();
    for (; i < length; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_subs_epu16(v, space), zero)) ^ 0xFFFF;
        if (mask != 0) return i + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
    }
    return length;
#else
    while (i < length && units[i] <= 32) ++i;
    return i;
#endif
}

int32_t NMLReader::WordEnd(int32_t start, char16_t delimiter, char16_t also) const noexcept {
    const char16_t* units = line_.Units();
    int32_t i = start;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi16(32);
    const __m128i zero = _mm_setzero_si128();
    const __m128i d = _mm_set1_epi16(static_cast<short>(delimiter));
    const __m128i a = _mm_set1_epi16(static_cast<short>(also));
    for (;; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i stop = _mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, space), zero),
                                          _mm_or_si128(_mm_cmpeq_epi16(v, d), _mm_cmpeq_epi16(v, a)));
        const int mask = _mm_movemask_epi8(stop);
        if (mask != 0) {
            i += __builtin_ctz(static_cast<unsigned>(mask)) / 2;
            break;
        }
    }
#else
    while (units[i] > 32 && units[i] != delimiter && units[i] != also) ++i;
#endif
    return i < line_.Length() ? i : line_.Length();
}

inline NString NMLReader::NameText(const char16_t* units, int32_t count) {
    const uint64_t first = FirstUnits(units, count);
    const uint64_t mixed =
        (first ^ static_cast<uint64_t>(units[count - 1]) << 48 ^ static_cast<uint64_t>(count)) * 0x9E3779B97F4A7C15u;
    NameSlot& slot = nameSlots_->slot[(mixed >> 40) & (NameSlotCount - 1)];
    if (slot.length == count && slot.first == first) {
        int32_t k = 4;
#if defined(__SSE2__)
        // Units 4 to 11 at once, against the slot's copy of them: the
        // input's padding makes eight units readable after any name's fifth.
        if (count > 4) {
            const __m128i read = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 4));
            const __m128i held =
                _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&slot.next)), _mm_setzero_si128());
            const int equal = _mm_movemask_epi8(_mm_cmpeq_epi16(read, held));
            const int wanted = count >= 12 ? 0xFFFF : (1 << (2 * (count - 4))) - 1;
            if ((equal & wanted) != wanted) return NewNameText(units, count, slot, first);
            k = 12;
        }
#endif
        while (k < count && static_cast<unsigned char>(slot.text[k]) == units[k]) ++k;
        if (k >= count) return NString::Literal(slot.text, count);
    }
    return NewNameText(units, count, slot, first);
}

NString NMLReader::NewNameText(const char16_t* units, int32_t count, NameSlot& slot, uint64_t first) {
    if (count <= SharedTexts::LongestShared) {
        if (const char* pooled = NamePool::Shared().Find(units, count)) {
            slot.text = pooled;
            slot.length = count;
            slot.first = first;
            char next[8] = {};
            for (int32_t k = 4; k < count && k < 12; ++k) next[k - 4] = pooled[k];
            std::memcpy(&slot.next, next, sizeof next);
            return NString::Literal(pooled, count);
        }
    }
    return shared_.Get(units, count, true);
}

void NMLReader::ReadWholeInput(int32_t pieceBytes) {
    pieceBytes_ = pieceBytes;
    NTextStream& ts = *stream_;
    // The longest input read at once: its units must fit a unit buffer.
    constexpr int64_t Largest = 0x3FFFFFF0;
    int64_t count = ts.count > ts.position ? ts.count - ts.position : 0;
    // Bytes a memory stream holds are decoded where they are: no copy, and no
    // block of the input's size. The bytes the text stream buffered are the
    // ones just before the memory stream's position (checked). Only the
    // memory stream itself: a derived one may read differently.
    if (ts.bufferStream != nullptr && typeid(*ts.bufferStream) == typeid(NMemoryStream)) {
        auto* memory = static_cast<NMemoryStream*>(ts.bufferStream);
        uint8_t* at = memory->GetCurrentData();
        const int64_t from = memory->GetPosition();
        const int64_t left = memory->GetSize() - from;
        if (at != nullptr && from >= count && left >= 0 && left < Largest - count &&
            (count == 0 || std::memcmp(at - count, ts.bytes.data + ts.position, static_cast<size_t>(count)) == 0)) {
            memory->Seek(left, NStream::FromCurrent);
            ts.position = ts.count;
            DecodeWholeInput(at - count, static_cast<int32_t>(count + left));
            return;
        }
    }
    int64_t capacity = count > 32768 ? 2 * count : 65536;
    // A stream that knows what is left (memory, files) is read into one block
    // of that size: growing by doubling copies the input about once more. The
    // size is only a hint; the reading below still goes to the stream's end.
    if (ts.bufferStream != nullptr) {
        int64_t left = -1;
        try {
            const int64_t size = ts.bufferStream->GetSize();
            const int64_t at = ts.bufferStream->GetPosition();
            if (at >= 0 && size >= at) left = size - at;
        } catch (const NException&) {
            left = -1;
        }
        // One byte of slack, so that the read that finds the end needs no
        // growing. No more: the input's block is the load's largest, and
        // the allocator keeps reusing freed blocks only while they stay
        // below its limit for mapping blocks of their own (32 MB with
        // glibc); a block above it is returned to the system after each
        // load, and the next pays for it again in fresh pages (4x the time
        // of a 10 MB document).
        if (left >= 0 && left < Largest - count) capacity = std::max(capacity, count + left + 1);
    }
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity));
    if (count > 0) std::memcpy(bytes.get(), ts.bytes.data + ts.position, static_cast<size_t>(count));
    ts.position = ts.count;
    while (ts.bufferStream != nullptr) {
        if (count == capacity) {
            if (capacity >= Largest) NThrowOutOfMemory();
            capacity = capacity * 2 < Largest ? capacity * 2 : Largest;
            auto grown = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity));
            std::memcpy(grown.get(), bytes.get(), static_cast<size_t>(count));
            bytes = std::move(grown);
        }
        const int32_t room = static_cast<int32_t>(capacity - count);
        int32_t got = 0;
        try {
            got = ts.bufferStream->Read(bytes.get() + count, room);
        } catch (const NException&) {
            // As in the codecs: a failing stream ends the input.
            got = 0;
        }
        if (got <= 0) break;
        count += got < room ? got : room;
    }
    bytes_ = std::move(bytes);
    DecodeWholeInput(bytes_.get(), static_cast<int32_t>(count));
}

void NMLReader::DecodeWholeInput(uint8_t* bytes, int32_t count) {
    if (pieceBytes_ <= 0) pieceBytes_ = std::clamp(count / 16, 32768, 524288);
    line_.Clear();
    // Room for a piece's units (never more than its bytes) after what is
    // kept of the one before, the decoder's margin and the padding.
    line_.Reserve(static_cast<int32_t>(std::min<int64_t>(count, 2 * int64_t{pieceBytes_} + AheadUnits)) + 2 * Padding);
    if (!nameSlots_) nameSlots_ = XMLSpares<NameSlots>().Take();
    position_ = 0;
    origin_ = 0;
    whole_ = true;
    input_ = bytes;
    byteCount_ = count;
    decodedBytes_ = 0;
    DecodePiece();
    lineRead_ = line_.Length() > 0;
}

void NMLReader::DecodeAhead() {
    // The units left move to the front: the same room takes every piece
    // and stays in the caches.
    line_.DropFront(position_);
    origin_ += position_;
    position_ = 0;
    DecodePiece();
}

bool NMLReader::DecodePiece() {
    if (decodedBytes_ >= byteCount_) return false;
    // A piece ends after a line feed that a character other than a line end
    // follows: the decoder starts every line afresh, so the pieces give the
    // units of the whole, and no name, word or run of separators reaches
    // over a piece's end (a line feed ends each of them). The last piece
    // takes the rest.
    const uint8_t* const from = input_ + decodedBytes_;
    const uint8_t* const end = input_ + byteCount_;
    const uint8_t* to = end;
    if (end - from > 2 * int64_t{pieceBytes_}) {
        const uint8_t* at = from + pieceBytes_;
        while (const void* found = std::memchr(at, '\n', static_cast<size_t>(end - at))) {
            at = static_cast<const uint8_t*>(found) + 1;
            if (at == end) break;
            if (*at != '\n' && *at != '\r' && *at != 0) {
                to = at;
                break;
            }
        }
    }
    NEncoding::UTF8Codec::DecodeLines(from, static_cast<int32_t>(to - from), line_);
    decodedBytes_ = static_cast<int32_t>(to - input_);
    if (to == end) {
        // Line by line, empty lines at the end are no lines: the input ends
        // with the last line that holds something. The last piece begins
        // with a character other than a line end, so this never reaches
        // into a piece before it.
        int32_t length = line_.Length();
        while (length > 0 && line_.Units()[length - 1] == u'\n') --length;
        line_.SetLength(length);
    }
    std::memset(line_.Reserve(Padding), 0, Padding * sizeof(char16_t));
    return true;
}

void NMLReader::SetCodec(const NEncoding::Codec* codec) {
    stream_->codec = codec;
    if (whole_ && codec != &NEncoding::UTF8()) LeaveWholeInput();
}

void NMLReader::LeaveWholeInput() {
    // The lines after the current one are found by counting line ends from
    // the input's start: all of it is decoded again, at once.
    if (origin_ > 0 || decodedBytes_ < byteCount_) {
        position_ += origin_;
        origin_ = 0;
        line_.Clear();
        line_.Reserve(byteCount_ + 2 * Padding);
        decodedBytes_ = 0;
        while (DecodePiece()) {
        }
    }
    whole_ = false;
    const char16_t* units = line_.Units();
    const int32_t length = line_.Length();
    int32_t cut = position_;
    while (cut < length && units[cut] != u'\n') ++cut;
    // The current line is the last: no line is left for the new codec.
    if (cut == length) return;
    // Each line end decoded stands for one line feed or zero byte: the
    // lines after the current one begin after the matching byte.
    int32_t ends = 1;
    for (int32_t i = 0; i < cut; ++i) ends += units[i] == u'\n' ? 1 : 0;
    int32_t next = 0;
    while (next < byteCount_ && ends > 0) {
        const uint8_t b = input_[next++];
        if (b == 10 || b == 0) --ends;
    }
    line_.SetLength(cut);
    NTextStream& ts = *stream_;
    ts.FreeBuffer();
    ts.bytes.data = input_ + next;
    ts.bytes.capacity = byteCount_ - next;
    ts.bytes.flags = NTextStream::Borrowed;
    ts.count = byteCount_ - next;
    ts.position = 0;
    // Everything was read from the stream already.
    ts.bufferStream = nullptr;
}

bool NMLReader::Fill() {
    while (position_ >= line_.Length()) {
        if (end_) return false;
        if (whole_) {
            if (DecodePiece()) continue;
            line_.Clear();
            position_ = 0;
            end_ = true;
            return false;
        }
        if (stream_ == nullptr || stream_->codec == nullptr || !stream_->codec->ReadLineUnits(*stream_, line_)) {
            line_.Clear();
            position_ = 0;
            end_ = true;
            return false;
        }
        position_ = 0;
        lineRead_ = true;
    }
    return true;
}

void NMLReader::AppendFromLine(NString& text, bool space, int32_t start, int32_t count) const {
    int32_t length = text.Length();
    text.Reserve(length + (space ? 1 : 0) + count + 1);
    char16_t* d = text.Buffer();
    if (space) d[length++] = u' ';
    if (count > 0) std::memcpy(d + length, line_.Units() + start, static_cast<size_t>(count) * sizeof(char16_t));
    text.SetLength(length + count);
}

bool NMLReader::SkipSeparatorsOnward() {
    for (;;) {
        if (!Fill()) return false;
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        while (position_ < length && line[position_] <= 32) ++position_;
        if (position_ < length) return true;
    }
}

NString NMLReader::ReadToken() {
    if (!SkipSeparators()) return NString();
    const char16_t* line = line_.Units();
    const int32_t length = line_.Length();
    char16_t c = line[position_];
    if (ClassOf(c) == Special) return NString(c);
    int32_t start = position_;
    while (position_ < length && ClassOf(line[position_]) == NameCharacter) ++position_;
    NString token =
        whole_ ? NameText(line + start, position_ - start) : shared_.Get(line + start, position_ - start, true);
    if (position_ < length && ClassOf(line[position_]) == Separator) ++position_;
    return token;
}

char16_t NMLReader::ReadNonBlank() {
    if (!SkipSeparators()) return 0;
    return line_.Units()[position_++];
}

NString NMLReader::ReadWords(char16_t delimiter) {
    NString result;
    for (;;) {
        bool skipped = false;
        for (;;) {
            // The end of a line separates like a space: text continued on the
            // next line, or a tag on the next line, is never glued to it.
            if (lineRead_ && position_ >= line_.Length()) skipped = true;
            if (!Fill()) return result;
            const char16_t* line = line_.Units();
            const int32_t length = line_.Length();
            while (position_ < length && line[position_] <= 32) {
                ++position_;
                skipped = true;
            }
            if (position_ < length) break;
        }
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        if (line[position_] == delimiter) {
            if (skipped) {
                // Whitespace alone (the usual case between tags) needs no
                // text of its own.
                if (result.IsEmpty())
                    result = " ";
                else
                    result.Append(u' ');
            }
            ++position_;
            return result;
        }
        int32_t start = position_;
        if (whole_) {
            position_ = WordEnd(position_, delimiter, delimiter);
        } else {
            while (position_ < length) {
                char16_t c = line[position_];
                if (c <= 32 || c == delimiter) break;
                ++position_;
            }
        }
        if (!skipped && result.IsEmpty())
            result = shared_.Get(line + start, position_ - start, false);
        else
            AppendFromLine(result, true, start, position_ - start);
        if (position_ < length && line[position_] == delimiter) {
            ++position_;
            return result;
        }
    }
}

NString NMLReader::ReadDelimited(char16_t delimiter, bool collapse) {
    if (!Fill()) return NString();
    if (collapse) {
        NString result = ReadWords(delimiter);
        // ReadWords returns at the end of the input without the delimiter.
        if (end_) FailNoEndingDelimiter();
        return result;
    }
    if (whole_) {
        // Lines are joined without a separator: line ends inside the value
        // are dropped.
        const int32_t start = position_;
        int32_t ends = 0;
        for (;;) {
            const char16_t* line = line_.Units();
            const int32_t length = line_.Length();
            while (position_ < length && line[position_] != delimiter) ends += line[position_++] == u'\n' ? 1 : 0;
            if (position_ < length) break;
            if (!DecodePiece()) FailNoEndingDelimiter();
        }
        const char16_t* line = line_.Units();
        const int32_t end = position_++;
        if (ends == 0) return shared_.Get(line + start, end - start, false);
        NString joined;
        joined.Reserve(end - start - ends + 1);
        char16_t* d = joined.Buffer();
        int32_t n = 0;
        for (int32_t i = start; i < end; ++i)
            if (line[i] != u'\n') d[n++] = line[i];
        joined.SetLength(n);
        return joined;
    }
    NString result;
    for (bool first = true;; first = false) {
        if (!Fill()) FailNoEndingDelimiter();
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        int32_t start = position_;
        while (position_ < length && line[position_] != delimiter) ++position_;
        if (first && position_ < length) {
            // The usual value, whole on one line: one copy, or a shared text.
            result = shared_.Get(line + start, position_ - start, false);
        } else {
            AppendFromLine(result, false, start, position_ - start);
        }
        if (position_ < length) {
            ++position_;
            return result;
        }
    }
}

NString NMLReader::ReadUntilSequence(const NString& terminator) {
    if (!Fill()) return NString();
    NString result;
    for (;;) {
        if (!SkipSeparators()) FailNoEndingDelimiter();
        const char16_t* line = line_.Units();
        const int32_t length = line_.Length();
        int32_t start = position_;
        while (position_ < length && line[position_] > 32) ++position_;
        NString word(line + start, position_ - start);
        int32_t k = word.FindNoCase(terminator, 0);
        if (k < 0) {
            if (!result.IsEmpty()) result.Append(u' ');
            result.Append(word);
            continue;
        }
        if (k > 0) {
            if (!result.IsEmpty()) result.Append(u' ');
            result.Append(word.Mid(0, k));
        }
        position_ = start + k + terminator.Length();
        return result;
    }
}

// ---- Tokenizer ---------------------------------------------------------------------

NMLParser::~NMLParser() { DeleteAttributes(); }

void NMLParser::Fail(const char* reason) {
    NThrowStreamFailure(TranslateText("Invalid file contents. ") + TranslateText(NString(reason)));
}

void NMLParser::DeleteAttributes() noexcept {
    // Pairs of a tag given up before it ended (a tag read again generally, a
    // failure) were never handed out: their room is taken again by the next.
    for (int32_t i = 0; i < pairCount_; ++i) pairs_[i].~NAttribute();
    if (pairsAlone_) NLibraryInternals::NXMLPages::Free(pairs_);
    pairs_ = nullptr;
    pairCount_ = pairRoom_ = 0;
    pairsAlone_ = false;
    // What the handler left of an ended tag's pairs goes with their array.
    attributes_.Clear();
    attributesInOrder_ = true;
    namesMayRepeat_ = false;
}

void NMLParser::GrowPairs() {
    constexpr int32_t PairBytes = static_cast<int32_t>(sizeof(NAttribute));
    // The page is full: the pairs move to a block of their own, which
    // doubles from then on (the page's room is left to the next tag).
    if (pairRoom_ > 0x40000000 / PairBytes / 2) NThrowOutOfMemory();
    const int32_t room = pairRoom_ * 2;
    auto* moved = static_cast<NAttribute*>(
        NLibraryInternals::NXMLPages::AllocateAlone(static_cast<size_t>(room) * sizeof(NAttribute)));
    for (int32_t i = 0; i < pairCount_; ++i) {
        ::new (static_cast<void*>(moved + i)) NAttribute(std::move(pairs_[i]));
        pairs_[i].~NAttribute();
    }
    if (pairsAlone_) NLibraryInternals::NXMLPages::Free(pairs_);
    pairs_ = moved;
    pairRoom_ = room;
    pairsAlone_ = true;
}

inline void* NMLParser::PairRoom() {
    if (pairCount_ == pairRoom_) {
        if (pairCount_ == 0 && !pairsAlone_) {
            // The first pair of a tag: the room at the end of the current
            // page, a fresh page when fewer than a few pairs fit.
            size_t room = 0;
            pairs_ = static_cast<NAttribute*>(Pages().Tail(8 * sizeof(NAttribute), room));
            pairRoom_ = static_cast<int32_t>(room / sizeof(NAttribute));
        } else {
            GrowPairs();
        }
    }
    return pairs_ + pairCount_;
}

inline bool NMLParser::AddAttribute(NString&& name, NString&& value, int order) {
    ::new (PairRoom()) NAttribute(std::move(name), std::move(value));
    const int32_t count = ++pairCount_;
    if (count == 1) return true;
    const bool ascending = order >= 0 ? order != 0 : Ascending(pairs_[count - 2].name, pairs_[count - 1].name);
    if (!ascending) {
        attributesInOrder_ = false;
        namesMayRepeat_ = true;
    }
    return ascending;
}

inline bool NMLParser::Ascending(const NString& a, const NString& b) {
    const char* la = a.LiteralText();
    const char* lb = b.LiteralText();
    if (la != nullptr && lb != nullptr) {
        const OrderSlot& slot = guesses_->order[OrderSlotIndex(la, lb)];
        // Pooled names live as long as the process: a pair's order never changes.
        if (slot.a == la && slot.b == lb) return slot.ascending;
    }
    return NewOrder(a, b);
}

bool NMLParser::NewOrder(const NString& a, const NString& b) {
    const bool ascending = a.CompareNoCase(b) < 0;
    const char* la = a.LiteralText();
    const char* lb = b.LiteralText();
    if (la != nullptr && lb != nullptr) guesses_->order[OrderSlotIndex(la, lb)] = {la, lb, ascending};
    return ascending;
}

NMLParser::PlainTag NMLParser::ReadPlainTag(NMLReader& reader) {
    const char16_t* const units = reader.line_.Units();
    const int32_t length = reader.line_.Length();
    const int32_t start = reader.position_;
    int32_t p = start;
    if (p >= length) return PlainTag::Declined;
    if (units[p] == u'/') {
        const int32_t first = ++p;
        p = reader.NameEndAsBefore(p);
        if (p == first || p >= length || units[p] != u'>') return PlainTag::Declined;
        NString name = reader.NameText(units + first, p - first);
        reader.position_ = p + 1;
        NAttributeList none;
        return OnElement(name, none, true) ? PlainTag::Stop : PlainTag::Read;
    }
    // A processing instruction's name begins with "?": read generally.
    if (reader.ClassOf(units[p]) != NMLReader::NameCharacter || units[p] == u'?') return PlainTag::Declined;
    const int32_t first = p;
    p = reader.NameEndAsBefore(p);
    NString name = reader.NameText(units + first, p - first);
    bool empty = false;
    PairSpan spans[LayoutSlotCount];
    // The pairs read through a layout (the tag gets a layout of its own
    // only when they are not all its pairs, or not all the layout's).
    TagLayout* layout = FindLayout(units, p, length);
    int32_t matched = 0;
    if (layout != nullptr) {
        for (; matched < layout->count; ++matched) {
            LayoutSlot& slot = layout->slots[matched];
            // The first slot was checked by FindLayout.
            if (matched > 0 && (length - p < 16 || !SameUnits16(units + p, slot.units, slot.length))) break;
            const int32_t valueStart = p + slot.length;
            int32_t q = valueStart + slot.valueLength;
            if (!ValueEndsAt(units + valueStart, slot.valueLength)) [[unlikely]] {
                q = ValueEnd(units, valueStart, length);
                slot.valueLength = q - valueStart;
            }
            const bool entity = q < length && units[q] == u'&';
            if (entity) q = FindFirstOf(units, q, length, u'"', u'\n', u'"');
            // Read on generally, which fails the same way.
            if (q >= length || units[q] != u'"') break;
            // The pair is made where it stays. Sixteen units can be read
            // from the value on (the padding).
            ::new (PairRoom()) NAttribute(
                std::in_place, [&] { return NString::Literal(slot.name, slot.nameLength); },
                [&] {
                    return entity ? reader.shared_.Decoded(units + valueStart, q - valueStart)
                                  : reader.shared_.PaddedValue(units + valueStart, q - valueStart);
                });
            ++pairCount_;
            p = q + 1;
            // The names compare as they did in the tag the layout came from.
            if (matched > 0 && !slot.ascending) {
                attributesInOrder_ = false;
                namesMayRepeat_ = true;
            }
        }
    }
    for (;;) {
        const int32_t pairStart = p;
        p = reader.SeparatorsEnd(p);
        if (p >= length) break;
        const char16_t c = units[p];
        if (c == u'>') {
            reader.position_ = p + 1;
            break;
        }
        if (c == u'/') {
            if (p + 1 >= length || units[p + 1] != u'>') break;
            reader.position_ = p + 2;
            empty = true;
            break;
        }
        const int32_t nameStart = p;
        const int32_t place = pairCount_;
        RecentName* recent = place < RecentNameCount ? &guesses_->recent[place] : nullptr;
        // The name of the tag before at this place: its units are name
        // characters and "=" ends them, as the scan would find. The padding
        // after the input makes sixteen units readable here.
        const bool guessed = recent != nullptr && recent->length > 0 && units[p + recent->length] == u'=' &&
                             SameUnits(units + p, recent->units, recent->length);
        int order = -1;
        if (guessed) {
            p += recent->length;
            // Only pooled names are known by their address alone.
            const char* previous = place > 0 ? pairs_[place - 1].name.LiteralText() : nullptr;
            if (previous != nullptr && recent->previous == previous) order = recent->ascending;
        } else {
            if (reader.ClassOf(c) != NMLReader::NameCharacter) break;
            p = reader.NameEnd(p);
            // A lone "?" ends the tag in the general reading.
            if (p - nameStart == 1 && units[nameStart] == u'?') break;
        }
        NString attributeName = guessed ? NString::Literal(recent->text, recent->length)
                                        : reader.NameText(units + nameStart, p - nameStart);
        if (!guessed) {
            if (recent != nullptr) {
                const char* pooled = attributeName.LiteralText();
                const int32_t count = p - nameStart;
                recent->length = 0;
                if (pooled != nullptr && count <= 8) {
                    std::memcpy(recent->units, units + nameStart, sizeof recent->units);
                    recent->text = pooled;
                    recent->length = count;
                    recent->previous = nullptr;
                }
            }
        }
        if (p + 1 >= length || units[p] != u'=' || units[p + 1] != u'"') break;
        p += 2;
        const int32_t valueStart = p;
        p = ValueEnd(units, p, length);
        const int32_t valueLength = p - valueStart;
        const bool entity = p < length && units[p] == u'&';
        if (entity) p = FindFirstOf(units, p, length, u'"', u'\n', u'"');
        if (p >= length || units[p] != u'"') break;
        NString value = entity ? reader.shared_.Decoded(units + valueStart, p - valueStart)
                               : reader.shared_.PaddedValue(units + valueStart, p - valueStart);
        ++p;
        const char* pooled = attributeName.LiteralText();
        const int32_t nameLength = attributeName.Length();
        const bool ascending = AddAttribute(std::move(attributeName), std::move(value), order);
        if (place < LayoutSlotCount) spans[place] = {pairStart, valueStart, pooled, nameLength, valueLength, ascending};
        if (order < 0 && recent != nullptr && recent->length > 0 && place > 0) {
            // Remember the order found for the next tag of the kind.
            recent->previous = pairs_[place - 1].name.LiteralText();
            recent->ascending = ascending;
        }
    }
    if (reader.position_ == start) {
        // Not plain after all: the general reading starts again after the
        // less-than sign.
        DeleteAttributes();
        return PlainTag::Declined;
    }
    if (pairCount_ > 0 && (layout == nullptr || matched < layout->count || pairCount_ > matched))
        RememberLayout(layout, matched, units, spans, pairCount_ < LayoutSlotCount ? pairCount_ : LayoutSlotCount);
    FinishAttributes();
    if (empty ? OnEmptyElement(name, attributes_) : OnElement(name, attributes_, false)) {
        DeleteAttributes();
        return PlainTag::Stop;
    }
    // The handler nearly always takes the pairs, leaving nothing to delete.
    if (pairCount_ == 0 && pairRoom_ == 0 && !pairsAlone_ && attributes_.Items() == nullptr) {
        attributesInOrder_ = true;
        namesMayRepeat_ = false;
    } else {
        DeleteAttributes();
    }
    return PlainTag::Read;
}

inline NMLParser::TagLayout* NMLParser::FindLayout(const char16_t* units, int32_t p, int32_t length) {
    if (length - p < 16) return nullptr;
    // Most tags without pairs are told apart by their first unit.
    const char16_t c = units[p];
    for (int32_t k = 0; k < LayoutCount; ++k) {
        const int32_t index = guesses_->layoutOrder[k];
        TagLayout& layout = guesses_->layouts[index];
        if (layout.count == 0 || layout.slots[0].units[0] != c ||
            !SameUnits16(units + p, layout.slots[0].units, layout.slots[0].length))
            continue;
        for (; k > 0; --k) guesses_->layoutOrder[k] = guesses_->layoutOrder[k - 1];
        guesses_->layoutOrder[0] = index;
        return &layout;
    }
    return nullptr;
}

void NMLParser::RememberLayout(const TagLayout* matched, int32_t matchedCount, const char16_t* units,
                               const PairSpan* spans, int32_t count) {
    // Up to the first pair whose name is not pooled or whose units are too many.
    int32_t n = matchedCount;
    while (n < count && spans[n].name != nullptr && spans[n].valueStart - spans[n].start <= 16) ++n;
    if (n == 0) return;
    // The layout used longest ago gives way (never the one matched, which
    // is the one used last).
    const int32_t index = guesses_->layoutOrder[LayoutCount - 1];
    for (int32_t k = LayoutCount - 1; k > 0; --k) guesses_->layoutOrder[k] = guesses_->layoutOrder[k - 1];
    guesses_->layoutOrder[0] = index;
    TagLayout& layout = guesses_->layouts[index];
    for (int32_t i = 0; i < matchedCount; ++i) layout.slots[i] = matched->slots[i];
    for (int32_t i = matchedCount; i < n; ++i) {
        const PairSpan& span = spans[i];
        const int32_t length = span.valueStart - span.start;
        LayoutSlot& slot = layout.slots[i];
        std::memcpy(slot.units, units + span.start, static_cast<size_t>(length) * sizeof(char16_t));
        std::memset(slot.units + length, 0, static_cast<size_t>(16 - length) * sizeof(char16_t));
        slot.length = length;
        slot.name = span.name;
        slot.nameLength = span.nameLength;
        slot.valueLength = span.valueLength;
        slot.ascending = span.ascending;
    }
    layout.count = n;
}

bool NMLParser::OnEmptyElement(const NString& name, NAttributeList& attributes) {
    if (OnElement(name, attributes, false)) return true;
    return OnElement(name, attributes, true);
}

void NMLParser::FinishAttributes() {
    if (pairCount_ == 0) return;
    if (!attributesInOrder_) {
        // Each pair in turn goes before the first pair that is not smaller:
        // by name, and equal names newest first.
        NAttribute* first = pairs_;
        NAttribute* last = first + pairCount_;
        if (pairCount_ <= ShortTagPairs) {
            // A tag's few pairs: in place, through the cache of orders.
            for (int32_t i = 1; i < pairCount_; ++i) {
                if (Ascending(first[i - 1].name, first[i].name)) continue;
                NAttribute held(std::move(first[i]));
                int32_t j = i;
                do {
                    first[j] = std::move(first[j - 1]);
                    --j;
                } while (j > 0 && !Ascending(first[j - 1].name, held.name));
                first[j] = std::move(held);
            }
        } else {
            // A stable sort of the pairs taken newest first gives the same
            // list. Inserting each into the middle of a long list costs the
            // square of the count: a document from outside with a tag of a
            // few hundred thousand pairs would hold the load for minutes.
            std::reverse(first, last);
            std::stable_sort(first, last,
                             [](const NAttribute& a, const NAttribute& b) { return a.name.CompareNoCase(b.name) < 0; });
        }
        attributesInOrder_ = true;
    }
    NAttribute* array =
        pairsAlone_ ? pairs_
                    : static_cast<NAttribute*>(Pages().TakeTail(static_cast<size_t>(pairCount_) * sizeof(NAttribute)));
    const int32_t count = pairCount_;
    pairs_ = nullptr;
    pairCount_ = pairRoom_ = 0;
    pairsAlone_ = false;
    attributes_.AdoptArray(array, count);
}

// A kept set of guesses, lent to one parse.
class NMLParser::GuessesLease {
public:
    explicit GuessesLease(NMLParser& parser) : parser_(parser), guesses_(XMLSpares<Guesses>().Take()) {
        parser.guesses_ = guesses_.get();
    }
    ~GuessesLease() {
        parser_.guesses_ = nullptr;
        XMLSpares<Guesses>().Give(std::move(guesses_));
    }
    GuessesLease(const GuessesLease&) = delete;
    GuessesLease& operator=(const GuessesLease&) = delete;

private:
    NMLParser& parser_;
    std::unique_ptr<Guesses> guesses_;
};

bool NMLParser::Parse(NMLReader& reader) {
    const GuessesLease guesses(*this);
    reader.FillClassTable();
    DeleteAttributes();
    // A failure inside a tag leaves its pairs in the pages' free room, which
    // a handler cleaning up after the failure may allocate from: they go
    // first, whatever ends the parse.
    struct DropPairsOnExit {
        NMLParser& parser;
        ~DropPairsOnExit() { parser.DeleteAttributes(); }
    } dropPairs{*this};
    int32_t passes = 0;
    for (;;) {
        bool opened = false;
        if (reader.whole_) {
            // Only whitespace before the next tag (a text that reports
            // nothing), and a plain tag: read straight from the input.
            // The next piece is decoded while this one's last tags are read,
            // so that the units are read from the caches they were written to.
            if (reader.NearDecodedEnd()) reader.DecodeAhead();
            const char16_t* units = reader.line_.Units();
            const int32_t length = reader.line_.Length();
            const int32_t p = reader.SeparatorsEndAsBefore(reader.position_);
            if (p < length && units[p] == u'<') {
                reader.position_ = p + 1;
                opened = true;
                const PlainTag read = ReadPlainTag(reader);
                if (read == PlainTag::Stop) return true;
                if (read == PlainTag::Read) {
                    ++passes;
                    continue;
                }
            } else if (textsTrimmed_ && p < length) {
                // One word between tags (a value, a block of digits): the
                // trimmed text the handler would make of what ReadWords
                // gives, without the two copies. A word with an entity
                // reference ends at its ampersand here and is read generally.
                const int32_t wordEnd = reader.WordEnd(p, u'<', u'&');
                const int32_t next = reader.SeparatorsEnd(wordEnd);
                if (next < length && units[next] == u'<') {
                    reader.position_ = next;
                    if (OnText(reader.shared_.PaddedValue(units + p, wordEnd - p))) break;
                    continue;
                }
            }
        }
        if (!opened) {
            NString text = reader.ReadWords(u'<');
            DecodeEntities(text);
            if (!text.IsEmpty() && OnText(text)) break;
            if (reader.AtEnd()) break;
        }

        char16_t c = reader.ReadSpecial();
        if (c == 0) {
            // A start tag or an empty-element tag.
            NString name = reader.ReadToken();
            if (name.IsEmpty()) Fail("No element name found.");
            bool endFlag = false;
            for (;;) {
                if (reader.SkipSeparators() && reader.ClassOf(reader.Peek()) == NMLReader::Special) {
                    char16_t s = reader.Peek();
                    reader.Consume();
                    if (s == u'/') {
                        if (reader.ReadSpecial() != u'>') Fail("Invalid element finishing sequence.");
                        FinishAttributes();
                        // "<?name/>" is a processing instruction like "<?name?>": no element
                        // is opened. Its end below is never reported, so an element opened here
                        // would stay open: a declaration written "<?xml ... />" would become the
                        // top element "?xml" holding the real one, a wrong tree that no save
                        // writes back as it was read.
                        if (name.CharAt(0) != u'?' && OnElement(name, attributes_, false)) {
                            DeleteAttributes();
                            return true;
                        }
                        endFlag = true;
                        break;
                    }
                    if (s == u'>') break;
                    Fail("Special character found where attribute expected.");
                }
                NString attributeName = reader.ReadToken();
                if (attributeName.Length() == 1 && attributeName.CharAt(0) == u'?') {
                    if (reader.ReadSpecial() != u'>') Fail("Invalid special element sequence.");
                    endFlag = true;
                    break;
                }
                if (!reader.SkipSeparators() || reader.Peek() != u'=')
                    Fail("Invalid character found where attribute expected.");
                reader.Consume();
                char16_t quote = reader.ReadSpecial();
                NString value = quote == u'"' ? reader.ReadDelimited(u'"', false) : reader.ReadToken();
                DecodeEntities(value);
                AddAttribute(std::move(attributeName), std::move(value));
            }
            FinishAttributes();
            if (name.CharAt(0) == u'?') {
                // A processing instruction: only an encoding matters. It takes
                // effect from the next line on.
                for (const auto& pair : attributes_) {
                    if (pair.name.CompareNoCase(NString("encoding")) == 0) {
                        reader.SetCodec(NEncoding::GetCodec(pair.value));
                        break;
                    }
                }
            } else if (OnElement(name, attributes_, endFlag)) {
                DeleteAttributes();
                return true;
            }
            DeleteAttributes();
        } else if (c == u'/') {
            NString name = reader.ReadToken();
            if (reader.ReadSpecial() != u'>') Fail("Invalid closing element syntax.");
            NAttributeList none;
            if (OnElement(name, none, true)) return true;
        } else if (c == u'!') {
            char16_t d = reader.ReadNonBlank();
            if (d == u'-') {
                reader.ReadUntilSequence(NString("-->"));
            } else if (d == u'[') {
                NString word = reader.ReadWords(u'[');
                NString section = reader.ReadUntilSequence(NString("]]>"));
                if (word.CompareNoCase(NString("CDATA")) == 0) {
                    section.Trim();
                    if (!section.IsEmpty()) OnText(section);
                }
            } else {
                reader.ReadDelimited(u'>', true);
            }
        }
        // Any other special character after a less-than sign is dropped.
        ++passes;
    }
    return passes > 0;
}

// ---- Tree builder -------------------------------------------------------------------

namespace NLibraryInternals {

namespace {

// A tag that repeats an attribute name keeps the pair read last, which is the
// one lookups find (the tokenizer puts each pair before the equal ones read
// earlier). Keeping both would write both, and the next load would find the
// other one: the value would flip with every save.
void DropRepeatedAttributes(NAttributeList& attributes) {
    const int32_t count = attributes.Count();
    if (count < 2) return;
    NAttribute* items = attributes.Items();
    int32_t kept = 1;
    for (int32_t i = 1; i < count; ++i) {
        if (items[i].name.CompareNoCase(items[kept - 1].name) == 0) continue;
        if (i != kept) items[kept] = std::move(items[i]);
        ++kept;
    }
    // Rare (a tag repeating a name): removing from the end never throws.
    for (int32_t i = count - 1; i >= kept; --i) attributes.RemoveAt(i);
}

}  // namespace

template <class T, class Source>
void NXMLParser::AppendAsArray(NList<T>& into, Source* elements, int32_t count) {
    if (count == 0) return;
    // All room is made before the first element moves, so that a failure
    // leaves every element where it was. A list that holds elements already
    // (never one of the reader's own items) gets them appended.
    if (!into.IsEmpty()) into.Reserve(into.Count() + count);
    T* array = static_cast<T*>(Pages().Allocate(static_cast<size_t>(count) * sizeof(T)));
    // With the room made, nothing below throws.
    for (int32_t i = 0; i < count; ++i) ::new (static_cast<void*>(array + i)) T(std::move(elements[i]));
    if (into.IsEmpty()) {
        into.AdoptArray(array, count);
        return;
    }
    NList<T> made;
    made.AdoptArray(array, count);
    into.MoveAppend(made);
}

NXMLParser::~NXMLParser() {
    try {
        while (!levels_.IsEmpty()) CloseLevel();
    } catch (...) {
        // Out of memory for a list: what could not be handed over goes.
        for (int32_t i = 0; i < children_.Count(); ++i) delete children_[i];
    }
}

void NXMLParser::CloseLevel() {
    const Level level = levels_.Top();
    const int32_t count = children_.Count() - level.first;
    if (count > 0) {
        AppendAsArray(level.item->subItems_, &children_[level.first], count);
        for (int32_t i = 0; i < count; ++i) children_.Pop();
    }
    levels_.Pop();
}

NXMLItem* NXMLParser::AddChild(const NString& name) {
    // The item waits among children_ until its parent's end tag; the links
    // are made now, as appending to the parent's list would.
    std::unique_ptr<NXMLItem> made(new (Pages()) NXMLItem(name));
    NXMLItem* item = made.get();
    item->parent_ = open_;
    item->level_ = open_->level_ + 1;
    if (children_.Count() > levels_.Top().first) {
        NXMLItem* previous = children_.Top();
        previous->nextSibling_ = item;
        item->previousSibling_ = previous;
    }
    children_.Push(item);
    return made.release();
}

bool NXMLParser::OnEmptyElement(const NString& name, NAttributeList& attributes) {
    // The top item's end ends the document: opened and closed as usual.
    if (open_ == nullptr) return NMLParser::OnEmptyElement(name, attributes);
    if (NamesMayRepeat()) DropRepeatedAttributes(attributes);
    AddChild(name)->attributes_.MoveAppend(attributes);
    return false;
}

bool NXMLParser::OnElement(const NString& name, NAttributeList& attributes, bool end) {
    if (!end) {
        if (NamesMayRepeat()) DropRepeatedAttributes(attributes);
        if (open_ != nullptr) {
            open_ = AddChild(name);
        } else {
            open_ = target_;
            target_->name = name;
        }
        levels_.Push({open_, children_.Count()});
        // The pairs were built in their array, from the document's pages at
        // its final size: the item takes the array over.
        open_->attributes_.MoveAppend(attributes);
        return false;
    }
    // With no open element (an end tag before any start tag) there is nothing
    // the end tag could close: refused like any other mismatch.
    // Names usually come from the pool of names: the same text is the same name.
    if (open_ == nullptr || ((open_->name.RawText() != name.RawText() || open_->name.Length() != name.Length()) &&
                             open_->name.CompareNoCase(name) != 0))
        Fail("Invalid closing element name.");
    CloseLevel();
    // The document ends with the target's own end tag, even when the target
    // has a parent: nothing outside the target is ever touched.
    if (open_ == target_) {
        open_ = nullptr;
        return true;
    }
    open_ = open_->parent_;
    return false;
}

bool NXMLParser::OnText(const NString& text) {
    // Trimmed as NString::Trim does (codes 0 to 32 at both ends), without
    // copying a text that needs no trimming.
    int32_t start = 0;
    int32_t end = text.Length();
    while (start < end && text.CharAt(start) <= 32) ++start;
    while (end > start && text.CharAt(end - 1) <= 32) --end;
    if (start == end) return false;
    if (open_ == nullptr) NThrowGeneral(TranslateText("Text outside of any element."));
    NString trimmed = start == 0 && end == text.Length() ? text : text.Mid(start, end - start);
    if (open_->text.IsEmpty()) {
        open_->text = std::move(trimmed);
        return false;
    }
    open_->text.Append(u' ');
    open_->text.Append(trimmed);
    return false;
}

}  // namespace NLibraryInternals
