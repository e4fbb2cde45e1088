#pragma once
// NParameterIdentifierIndex: host indices by parameter identifier, for the
// lookups that loading presets and stored state make. 32 buckets chosen by
// NString::Hash, each kept sorted by identifier ignoring ASCII case, so a
// lookup is a hash and a bisection. Not guarded: its owner builds it once
// and serialises access.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NParameterIdentifierIndex {
public:
    static constexpr int32_t BucketCount = 32;

    // Empties every bucket.
    void Clear();
    // Inserts at the identifier's sorted place in its bucket (after equal ones).
    void Add(const NString& id, int32_t hostIndex);
    // The host index of the identifier (ignoring case), or -1.
    int32_t Find(const NString& id) const;
    int32_t Count() const noexcept { return count_; }

private:
    struct Entry {
        NString id;
        int32_t hostIndex;
    };
    NList<Entry> buckets_[BucketCount];
    int32_t count_ = 0;
};

// The sum over the letter words of a (maximal runs of ASCII letters) of the
// longest prefix of the word found anywhere in b, ignoring ASCII case; 0 for
// a text without letters. Also known as ParameterIDSimilarity.
int32_t WordMatchScore(const NString& a, const NString& b);
