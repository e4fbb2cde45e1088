#pragma once
// The one search of the library's sorted arrays. Both functions take
// order(element), negative, 0 or positive as the element sorts before, with
// or after the key being looked for.

#include <algorithm>
#include <cstdint>
#include <utility>

// The index before which the key goes: the first element that does not sort
// before it (so before an equal one), else count.
template <class T, class Order>
int32_t NLowerBound(const T* items, int32_t count, Order order) {
    if (count <= 0) return 0;
    const T* found =
        std::lower_bound(items, items + count, 0, [&](const T& element, int) { return order(element) < 0; });
    return static_cast<int32_t>(found - items);
}

// Bisection of items[first..last] (clipped to 0..count-1): the index of an
// element equal to the key, or -1, also for an empty or reversed range. The
// lower middle is probed first and the first equal element met is the
// answer, so which of several equal elements comes back is fixed by the
// range; the code pages' reverse maps rely on that choice.
template <class T, class Order>
int32_t NFindSorted(const T* items, int32_t count, int32_t first, int32_t last, Order order) {
    if (first < 0) first = 0;
    if (last > count - 1) last = count - 1;
    while (first <= last) {
        const int32_t probe = first + (last - first) / 2;
        const int32_t c = order(items[probe]);
        if (c == 0) return probe;
        if (c > 0)
            last = probe - 1;
        else
            first = probe + 1;
    }
    return -1;
}

// Inserts entry into a list kept sorted by keyOf(entry) (an integer), before the first entry whose key is
// not below it, so a new entry goes before the ones with an equal key; returns the index it took. The list
// is any of the library's lists (Items, Count, Insert).
template <class List, class Entry, class KeyOf>
int32_t InsertIdentifierEntry(List& bucket, Entry&& entry, KeyOf keyOf) {
    const auto key = keyOf(entry);
    const int32_t index = NLowerBound(bucket.Items(), bucket.Count(), [&](const auto& e) {
        const auto k = keyOf(e);
        // Compared, not subtracted: the difference of two int32 keys far apart overflows and would
        // place the entry out of order.
        return k < key ? -1 : k > key ? 1 : 0;
    });
    bucket.Insert(index, std::forward<Entry>(entry));
    return index;
}
