#include "plugin/parameters/NParameterIdentifierIndex.h"

#include "core/containers/NSortedSearch.h"

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t FoldUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

int32_t BucketOf(const NString& id) {
    return static_cast<int32_t>(id.Hash() & (NParameterIdentifierIndex::BucketCount - 1));
}

}  // namespace

void NParameterIdentifierIndex::Clear() {
    for (NList<Entry>& bucket : buckets_) bucket.Clear();
    count_ = 0;
}

void NParameterIdentifierIndex::Add(const NString& id, int32_t hostIndex) {
    NList<Entry>& bucket = buckets_[BucketOf(id)];
    // After every entry that does not sort after the new one.
    const int32_t at = NLowerBound(bucket.Items(), bucket.Count(),
                                   [&](const Entry& e) { return e.id.CompareNoCase(id) <= 0 ? -1 : 1; });
    bucket.Insert(at, Entry{id, hostIndex});
    ++count_;
}

int32_t NParameterIdentifierIndex::Find(const NString& id) const {
    const NList<Entry>& bucket = buckets_[BucketOf(id)];
    const int32_t at = NFindSorted(bucket.Items(), bucket.Count(), 0, bucket.Count() - 1,
                                   [&](const Entry& e) { return e.id.CompareNoCase(id); });
    return at < 0 ? -1 : bucket[at].hostIndex;
}

int32_t WordMatchScore(const NString& a, const NString& b) {
    const int32_t na = a.Length();
    const int32_t nb = b.Length();
    int32_t score = 0;
    int32_t i = 0;
    while (i < na) {
        if (!IsAsciiLetter(a[i])) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < na && IsAsciiLetter(a[end])) ++end;
        const int32_t w = end - i;
        int32_t best = 0;
        for (int32_t start = 0; start < nb && best < w; ++start) {
            int32_t k = 0;
            while (k < w && start + k < nb && FoldUpper(a[i + k]) == FoldUpper(b[start + k])) ++k;
            if (k > best) best = k;
        }
        score += best;
        i = end;
    }
    return score;
}
