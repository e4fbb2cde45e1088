#include "values/NValueEnum.h"

#include <cstring>

namespace {

char16_t LowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Accents are folded as the name comparison folds them, so that every text
// that compares equal to a name lands in that name's bucket.
uint32_t HashPrefix(const NString& text, int32_t prefixLength) {
    uint32_t h = 1;
    int32_t n = text.Length() < prefixLength ? text.Length() : prefixLength;
    for (int32_t p = 0; p < n; ++p) h ^= static_cast<uint32_t>(p + 5) * LowerAscii(NString::FoldAccent(text.CharAt(p)));
    return h;
}

}  // namespace

NEnumNameIndex::NEnumNameIndex(const char* const* names, int32_t count) : names_(names), count_(count) {
    if (count <= 0) return;
    int32_t longest = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t length = static_cast<int32_t>(std::strlen(names[i]));
        if (length > longest) longest = length;
    }
    // The shortest prefix that gives the smallest largest bucket.
    std::vector<int32_t> sizes(count);
    int32_t best = count + 1;
    for (int32_t length = 1; length <= longest && best > 1; ++length) {
        std::fill(sizes.begin(), sizes.end(), 0);
        int32_t largest = 0;
        for (int32_t i = 0; i < count; ++i) {
            int32_t bucket = static_cast<int32_t>(HashPrefix(NString(names[i]), length) % static_cast<uint32_t>(count));
            if (++sizes[bucket] > largest) largest = sizes[bucket];
        }
        if (largest < best) {
            best = largest;
            prefixLength_ = length;
        }
    }
    if (prefixLength_ == 0) prefixLength_ = 1;  // only empty names
    heads_.assign(count, count);
    links_.assign(count, count);
    largestBucket_ = 0;
    std::fill(sizes.begin(), sizes.end(), 0);
    // Chains keep table order, so that of two equal names the first is found.
    for (int32_t i = count - 1; i >= 0; --i) {
        uint32_t bucket = Hash(NString(names[i]));
        links_[i] = heads_[bucket];
        heads_[bucket] = i;
        if (++sizes[bucket] > largestBucket_) largestBucket_ = sizes[bucket];
    }
}

uint32_t NEnumNameIndex::Hash(const NString& text) const {
    return HashPrefix(text, prefixLength_) % static_cast<uint32_t>(count_);
}

int32_t NEnumNameIndex::Find(const NString& text) const {
    if (count_ <= 0) return -1;
    for (int32_t i = heads_[Hash(text)]; i != count_; i = links_[i]) {
        if (text.CompareNoCase(NString(names_[i])) == 0) return i;
    }
    return -1;
}

NEnumNameIndex BuildEnumNameIndex(const char* const* names, int32_t count) { return NEnumNameIndex(names, count); }

NString NEnumNameTable::GetName(int32_t value) const {
    if (value < 0 || value >= count_) return NString();
    return NString(names_[value]);
}

int32_t NEnumNameTable::Find(const NString& text) const {
    std::call_once(built_, [this] { index_ = BuildEnumNameIndex(names_, count_); });
    return index_.Find(text);
}

int32_t NEnumNameTable::Parse(const NString& text, int32_t fallback) const {
    if (text.IsEmpty()) return fallback;
    int32_t index = Find(text);
    return index >= 0 ? index : fallback;
}
