#include "core/text/NStringList.h"

#include "core/containers/NSortedSearch.h"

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

NString NStringList::GetFirstText() const {
    for (const NString& text : *this)
        if (!text.IsEmpty()) return text;
    return NString();
}

int32_t NStringList::InsertSorted(const NString& text) {
    const int32_t index = NLowerBound(Items(), Count(), [&](const NString& item) { return CompareTexts(item, text); });
    Insert(index, text);
    return index;
}

int32_t NStringList::FindSorted(const NString& text, int32_t first, int32_t last) const {
    return NFindSorted(Items(), Count(), first, last, [&](const NString& item) { return CompareTexts(item, text); });
}

void SortTextPointers(NList<const NString*>& list, int32_t first, int32_t last) {
    if (Clip(list.Count(), first, last)) NSortRange(list.Items(), first, last, CompareTextPointers);
}

NString NStringList::GetText(const NString& separator) const {
    NString result;
    for (int32_t i = 0; i < Count(); ++i) {
        if (i > 0) result.Append(separator);
        result.Append((*this)[i]);
    }
    return result;
}
