#pragma once
// NStringList: a list of texts held by value, with its sort and search by
// NString::CompareNoCase (ASCII case and accents ignored), and the same sort
// for lists of pointers.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/containers/NList.h"
#include "core/text/NString.h"

class NStringList : public NList<NString> {
public:
    NStringList() noexcept = default;
    // Every item a shared copy; capacity by the list rule.
    NStringList(const NStringList&) = default;
    NStringList(NStringList&&) noexcept = default;
    NStringList& operator=(const NStringList&) = default;
    NStringList& operator=(NStringList&&) noexcept = default;

    // Sorts the items first..last (clipped to the list) ascending without
    // regard to case and accents: a quicksort whose ranges of fewer than 8
    // items are finished by SortSmallRange. Not stable: texts that differ only
    // in case or accents may come out in either order.
    void Sort(int32_t first, int32_t last);
    // The whole list.
    void Sort() { Sort(0, Count() - 1); }

    // Selection sort of first..last (clipped): the greatest remaining item
    // (the first of equal ones) is swapped with the last of the range, which
    // then shrinks by one. Also known as SortShortRange.
    void SortSmallRange(int32_t first, int32_t last);

    // Inserts a shared copy of text before the first item that is not smaller
    // (so before an equal one), else at the end; returns its index.
    int32_t InsertSorted(const NString& text);

    // Binary search of text in the sorted items first..last (clipped); the
    // index of an equal item (not necessarily the first of several), or -1,
    // also for an empty or reversed range.
    int32_t FindSorted(const NString& text, int32_t first, int32_t last) const;
    int32_t FindSorted(const NString& text) const { return FindSorted(text, 0, Count() - 1); }

    // The first item that is not empty; the empty text when every item is.
    NString GetFirstText() const;

    // The texts joined with separator between neighbours: empty for an empty
    // list, the only text itself (no separator) for a list of one.
    // Also known as NStringRef::GetText.
    NString GetText(const NString& separator) const;
};

// ---- The sort behind NStringList::Sort, for any element type ---------------
// compare(a, b) is negative, 0 or positive as a sorts before, with or after b.

// Selection sort of items[first..last]; see NStringList::SortSmallRange.
template <class T, class Compare>
void NSortSmallRange(T* items, int32_t first, int32_t last, Compare compare) {
    while (last > first) {
        int32_t greatest = first;
        for (int32_t i = first + 1; i <= last; ++i) {
            if (compare(items[i], items[greatest]) > 0) greatest = i;
        }
        if (greatest != last) std::swap(items[greatest], items[last]);
        --last;
    }
}

// Quicksort of items[first..last] with a median of three; ranges of fewer
// than 8 items are finished by NSortSmallRange.
template <class T, class Compare>
void NSortRange(T* items, int32_t first, int32_t last, Compare compare) {
    while (last - first + 1 >= 8) {
        int32_t pivot = first + (last - first) / 2;
        if (compare(items[first], items[last]) > 0) std::swap(items[first], items[last]);
        if (compare(items[first], items[pivot]) > 0) std::swap(items[first], items[pivot]);
        if (compare(items[pivot], items[last]) > 0) std::swap(items[pivot], items[last]);

        // i climbs over items not greater than the pivot (and over the pivot
        // itself), j descends over greater ones but never below the pivot;
        // each out-of-place pair is swapped, the pivot following a swap.
        int32_t i = first;
        int32_t j = last;
        for (;;) {
            do {
                ++i;
            } while (i <= last && (i == pivot || compare(items[i], items[pivot]) <= 0));
            do {
                --j;
            } while (j > pivot && compare(items[j], items[pivot]) > 0);
            if (j < i) break;
            std::swap(items[i], items[j]);
            if (pivot == j) pivot = i;
        }

        // Items equal to the pivot at the end of the left part (the pivot
        // among them) are in their final place and stay out of it.
        int32_t boundary = j + 1;
        if (pivot < boundary) {
            do {
                --boundary;
            } while (boundary > pivot && compare(items[boundary], items[pivot]) == 0);
        }
        if (pivot >= boundary) {
            do {
                --boundary;
            } while (boundary > first && compare(items[boundary], items[pivot]) == 0);
        }

        // Recursing into the smaller part keeps the stack shallow on any input:
        // always recursing into the left part nests once per item on input
        // that defeats the median of three, and a long list then overflows the
        // stack (a crash). The parts are disjoint, so the order does not change
        // the result.
        if (boundary - first < last - i) {
            NSortRange(items, first, boundary, compare);
            first = i;
        } else {
            NSortRange(items, i, last, compare);
            last = boundary;
        }
    }
    NSortSmallRange(items, first, last, compare);
}

// NSortRange's stable form: items[first..last] in the same order, equal items
// (compare gives 0) keeping their order among themselves. Merges through a
// buffer, which it may allocate.
template <class T, class Compare>
void NStableSortRange(T* items, int32_t first, int32_t last, Compare compare) {
    if (last <= first) return;
    std::stable_sort(items + first, items + last + 1, [&](const T& a, const T& b) { return compare(a, b) < 0; });
}

// Sorts a list of pointers to texts, first..last (clipped), as NStringList::Sort.
void SortTextPointers(NList<const NString*>& list, int32_t first, int32_t last);

// Binary search, as NStringList::FindSorted, over a list of records (or of
// pointers to records) that begin with an NString key, `name`.
template <class E>
int32_t FindSortedRecordByName(const NList<E>& list, const NString& text, int32_t first, int32_t last) {
    return list.FindSortedByName(first, last, text);
}
