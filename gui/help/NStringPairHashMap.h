#pragma once
// NStringPairHashMap: name/value texts in 32 buckets, names compared without regard to case. A name's
// bucket is NString::Hash of the name AND 31; each bucket keeps its pairs sorted by name, so a lookup is a
// binary search. The documentation keeps one description per kind of control in it.

#include <cstdint>
#include <memory>

#include "core/NObject.h"
#include "core/containers/NList.h"
#include "streams/xml/NXMLItem.h"

class NStringPairHashMap {
public:
    static constexpr int32_t BucketCount = 32;

    NStringPairHashMap() = default;
    NStringPairHashMap(const NStringPairHashMap&) = delete;
    NStringPairHashMap& operator=(const NStringPairHashMap&) = delete;

    // The pair of that name, or null.
    const NAttribute* Find(const NString& name) const;
    // Puts the pair before the first pair of its bucket whose name is not smaller; an equal name already
    // there is not replaced (both stay: callers insert only after Find failed). The count goes up by one.
    void Insert(const NString& name, const NString& value);
    // Empties every bucket, sets the count to 0 and deletes the owned object.
    void Clear() noexcept;

    int32_t Count() const noexcept { return count_; }
    // A bucket's pairs in name order.
    const NList<NAttribute>& Bucket(int32_t index) const noexcept { return buckets_[index]; }
    static int32_t BucketOf(const NString& name) noexcept { return int32_t(name.Hash() & 31u); }

    // An object the map's user keeps with it, deleted by Clear and with the map.
    std::unique_ptr<NObject> ownedObject;

private:
    NList<NAttribute> buckets_[BucketCount];
    int32_t count_ = 0;
};
