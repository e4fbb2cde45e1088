#pragma once
// NValueEnum<E>: an enumeration value, an int32 index shown through E's name
// table.
//
// The names come from NEnumTraits<E>, which the owner of each enumeration
// specialises next to it:
//
//   template <> struct NEnumTraits<NStdFont> {
//       static constexpr int32_t Count = 8;
//       static NString GetName(int32_t value);   // caller passes 0..Count-1
//       static int32_t Parse(const NString& text);
//   };
//
// Most enumerations parse through an NEnumNameTable (case and accents
// ignored; an empty or unknown name gives 0); those whose parser differs
// (another default, an exception) write their own Parse.

#include <cstdint>
#include <mutex>
#include <vector>

#include "values/NValueChoice.h"

// Lookup index of a table of N names: N bucket heads, N chain links (N ends
// a chain) and the number L of leading characters hashed. The hash starts at
// 1 and, for each of the first L characters at position p (A-Z taken as
// a-z), becomes hash XOR ((p + 5) x code); the bucket is hash mod N. L is the
// shortest prefix (at most the longest name's length) that keeps the largest
// bucket smallest. The hash only chooses where the comparison starts.
class NEnumNameIndex {
public:
    NEnumNameIndex() = default;
    NEnumNameIndex(const char* const* names, int32_t count);

    // Index of the name equal to the text (NString::CompareNoCase), or -1.
    int32_t Find(const NString& text) const;
    int32_t PrefixLength() const noexcept { return prefixLength_; }
    // Largest number of names in one bucket.
    int32_t LargestBucket() const noexcept { return largestBucket_; }

private:
    uint32_t Hash(const NString& text) const;

    const char* const* names_ = nullptr;
    int32_t count_ = 0;
    int32_t prefixLength_ = 0;
    int32_t largestBucket_ = 0;
    std::vector<int32_t> heads_;
    std::vector<int32_t> links_;
};

// Builds the index (also the hashed lookup of the eight channel-mode names).
// Also known as BuildIdentifierHashTable, for those eight names.
NEnumNameIndex BuildEnumNameIndex(const char* const* names, int32_t count);

// A static name table with its lookup index, built on the first parse (thread-safe).
class NEnumNameTable {
public:
    NEnumNameTable(const char* const* names, int32_t count) noexcept : names_(names), count_(count) {}
    NEnumNameTable(const NEnumNameTable&) = delete;
    NEnumNameTable& operator=(const NEnumNameTable&) = delete;

    int32_t Count() const noexcept { return count_; }
    // The name of a value as a static text; the empty text outside the table.
    NString GetName(int32_t value) const;
    // The value whose name equals the text; fallback for an empty text or a
    // name not in the table.
    int32_t Parse(const NString& text, int32_t fallback = 0) const;
    // Index of the name equal to the text, or -1.
    int32_t Find(const NString& text) const;

private:
    const char* const* names_;
    int32_t count_;
    mutable std::once_flag built_;
    mutable NEnumNameIndex index_;
};

template <class E>
struct NEnumTraits;  // specialised by each enumeration's owner

template <class E>
class NValueEnum : public NValueChoice {
public:
    using Traits = NEnumTraits<E>;

    // Own storage holding 0.
    NValueEnum() { modified = true; }
    // Bound to the link's variable (or own storage with the link's value);
    // the index is clamped into the table at once and becomes the default.
    explicit NValueEnum(const NValueLink<int32_t>& storage) {
        Bind(storage);
        defaultValue = Get();
        modified = true;
    }

    int32_t ItemCount() const override { return Traits::Count; }
    NString ItemText(int32_t index) const override { return Traits::GetName(index); }

    // Saved by name.
    NString GetText() const override { return FormatValue(); }
    // The enumeration's parser decides (an unknown name reads as its
    // fallback); always accepted.
    bool SetText(const NString& text) override {
        Set(Traits::Parse(text));
        return true;
    }
    // Parses with the enumeration's parser, marks modified, stores the index
    // when it differs; true when it changed. (Typed texts go through
    // SetFromDisplayText, which takes only item names.)
    bool ParseText(const NString& text) override {
        int32_t index = Traits::Parse(text);
        modified = true;
        bool changed = index != *pointer_;
        if (changed) *pointer_ = index;
        Clamp();
        return changed;
    }

protected:
    int32_t ReadItem(const NString& text) const override { return Traits::Parse(text); }
};
