#include "core/NStringList.h"

namespace {

int32_t CompareTexts(const NString& a, const NString& b) {
    return NString::CompareNoCase(a, 0, b, 0, NString::WholeText);
}

int32_t CompareTextPointers(const NString* a, const NString* b) { return CompareTexts(*a, *b); }

// Clips first..last to the items 0..count-1; false when nothing is left.
bool Clip(int32_t count, int32_t& first, int32_t& last) {
    if (first < 0) first = 0;
    if (last > count - 1) last = count - 1;
    return first <= last;
}

}  // namespace

void NStringList::Sort(int32_t first, int32_t last) {
    if (Clip(Count(), first, last)) NSortRange(Items(), first, last, CompareTexts);
}

void NStringList::SortSmallRange(int32_t first, int32_t last) {
    if (Clip(Count(), first, last)) NSortSmallRange(Items(), first, last, CompareTexts);
}

int32_t NStringList::InsertSorted(const NString& text) {
    int32_t index = 0;
    const int32_t count = Count();
    while (index < count && CompareTexts((*this)[index], text) < 0) ++index;
    Insert(index, text);
    return index;
}

int32_t NStringList::FindSorted(const NString& text, int32_t first, int32_t last) const {
    if (!Clip(Count(), first, last)) return -1;
    while (first <= last) {
        // The lower middle of the range.
        const int32_t probe = first + (last - first) / 2;
        const int32_t c = CompareTexts((*this)[probe], text);
        if (c == 0) return probe;
        if (c > 0)
            last = probe - 1;
        else
            first = probe + 1;
    }
    return -1;
}

void SortTextPointers(NList<const NString*>& list, int32_t first, int32_t last) {
    if (Clip(list.Count(), first, last)) NSortRange(list.Items(), first, last, CompareTextPointers);
}
