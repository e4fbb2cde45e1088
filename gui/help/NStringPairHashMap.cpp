#include "gui/help/NStringPairHashMap.h"

#include "core/containers/NSortedSearch.h"

const NAttribute* NStringPairHashMap::Find(const NString& name) const {
    const NList<NAttribute>& bucket = buckets_[BucketOf(name)];
    const int32_t index = NFindSorted(bucket.Items(), bucket.Count(), 0, bucket.Count() - 1,
                                      [&](const NAttribute& pair) { return pair.name.CompareNoCase(name); });
    return index >= 0 ? &bucket[index] : nullptr;
}

void NStringPairHashMap::Insert(const NString& name, const NString& value) {
    NList<NAttribute>& bucket = buckets_[BucketOf(name)];
    const int32_t index = NLowerBound(bucket.Items(), bucket.Count(),
                                      [&](const NAttribute& pair) { return pair.name.CompareNoCase(name); });
    bucket.Insert(index, NAttribute(name, value));
    ++count_;
}

void NStringPairHashMap::Clear() noexcept {
    for (NList<NAttribute>& bucket : buckets_) bucket.Clear();
    count_ = 0;
    ownedObject.reset();
}
