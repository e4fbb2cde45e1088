// Accent folding, the comparison family and the hash of NString.

#include <cstdint>

#include "core/NString.h"

// Defined constexpr so that its order is checked while compiling.
extern constexpr NAccentFoldPair NAccentFoldTable[] = {
#include "core/tools/accent_fold_table.inc"
};

namespace {

constexpr const NAccentFoldPair* kTable = NAccentFoldTable;
constexpr int32_t kTableCount = static_cast<int32_t>(sizeof NAccentFoldTable / sizeof NAccentFoldTable[0]);

constexpr bool IsAscending() {
    for (int32_t i = 1; i < kTableCount; ++i)
        if (kTable[i - 1].character >= kTable[i].character) return false;
    return true;
}
static_assert(kTableCount == 988);
static_assert(IsAscending(), "the folding table is searched by bisection");

inline char16_t Fold(char16_t c) noexcept {
    if (c < 192) return c;
    int32_t low = 0;
    int32_t high = kTableCount - 1;
    while (low <= high) {
        int32_t mid = (low + high) / 2;
        char16_t key = kTable[mid].character;
        if (c < key)
            high = mid - 1;
        else if (c > key)
            low = mid + 1;
        else
            return kTable[mid].base;
    }
    return c;
}

inline char16_t Unit(char c) noexcept { return NString::Widen(c); }
inline char16_t Unit(char16_t c) noexcept { return c; }

template <bool NoCase, class A, class B>
int32_t CompareUnits(const A* a, const B* b, int32_t count) noexcept {
    while (count > 0) {
        char16_t ca = Unit(*a);
        char16_t cb = Unit(*b);
        if (ca == cb) {
            // Equal units stay equal after folding: no table access.
            --count;
            if (ca == 0) return 0;
            ++a;
            ++b;
            continue;
        }
        ca = Fold(ca);
        cb = Fold(cb);
        if constexpr (NoCase) {
            if (ca >= 65 && ca <= 90) ca = static_cast<char16_t>(ca + 32);
            if (cb >= 65 && cb <= 90) cb = static_cast<char16_t>(cb + 32);
        }
        if (ca != cb) return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
        --count;
        if (ca == 0) return 0;  // both texts ended together
        ++a;
        ++b;
    }
    return 0;
}

template <bool NoCase>
int32_t CompareStrings(const NString& a, int32_t startA, const NString& b, int32_t startB, int32_t count) noexcept {
    // A start outside the text reads nothing past its terminator.
    startA = startA < 0 ? 0 : (startA > a.Length() ? a.Length() : startA);
    startB = startB < 0 ? 0 : (startB > b.Length() ? b.Length() : startB);
    if (a.IsLiteral()) {
        if (b.IsLiteral()) return CompareUnits<NoCase>(a.LiteralText() + startA, b.LiteralText() + startB, count);
        return CompareUnits<NoCase>(a.LiteralText() + startA, b.Text16() + startB, count);
    }
    if (b.IsLiteral()) return CompareUnits<NoCase>(a.Text16() + startA, b.LiteralText() + startB, count);
    return CompareUnits<NoCase>(a.Text16() + startA, b.Text16() + startB, count);
}

// One sampled unit of the hash: A-Z folded, the low byte as a signed value.
inline uint32_t HashUnit(char16_t c) noexcept {
    if (c >= 65 && c <= 90) c = static_cast<char16_t>(c + 32);
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(static_cast<uint8_t>(c & 0xFF))));
}

}  // namespace

const int32_t NAccentFoldTableCount = kTableCount;

char16_t NString::FoldAccent(char16_t c) noexcept { return Fold(c); }

int32_t NString::Compare8To8(const char* a, const char* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::Compare8To16(const char* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::Compare16To8(const char16_t* a, const char* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::Compare16To16(const char16_t* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<false>(a, b, count);
}
int32_t NString::CompareNoCase8To8(const char* a, const char* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}
int32_t NString::CompareNoCase8To16(const char* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}
int32_t NString::CompareNoCase16To8(const char16_t* a, const char* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}
int32_t NString::CompareNoCase16To16(const char16_t* a, const char16_t* b, int32_t count) noexcept {
    return CompareUnits<true>(a, b, count);
}

int32_t NString::CompareNoCase(const NString& a, int32_t startA, const NString& b, int32_t startB,
                               int32_t count) noexcept {
    return CompareStrings<true>(a, startA, b, startB, count);
}

int32_t NString::Compare(const NString& a, int32_t startA, const NString& b, int32_t startB, int32_t count) noexcept {
    return CompareStrings<false>(a, startA, b, startB, count);
}

uint32_t NString::Hash() const noexcept {
    uint32_t hash = 0;
    if (length_ < 16) {
        for (int32_t i = 0; i < length_; ++i) hash ^= HashUnit(CharAt(i)) << i;
    } else {
        int32_t samples = length_ / 4 < 8 ? length_ / 4 : 8;
        for (int32_t k = 0; k < samples; ++k) hash ^= HashUnit(CharAt(4 * k)) << (4 * k);
    }
    return hash;
}
