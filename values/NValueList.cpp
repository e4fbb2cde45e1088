#include "values/NValueList.h"

#include "values/units/NValueTexts.h"

namespace {

NString ItemOf(const char* const* items, int32_t index) { return NString(items[index]); }
NString ItemOf(const NStringList& items, int32_t index) { return items[index]; }

}  // namespace

template <class T, class A, class C>
NString NValueList<T, A, C>::ItemText(int32_t index) const {
    return ItemOf(items_, index);
}

template <class T, class A, class C>
NString NValueList<T, A, C>::GetText() const {
    return FormatNumberText(NString("{0}"), static_cast<int64_t>(Get()));
}

template <class T, class A, class C>
bool NValueList<T, A, C>::SetText(const NString& text) {
    int64_t index = 0;
    NString unit;
    if (!ScanIntegerText(text, index, unit) || !unit.IsEmpty()) return false;
    Set(index < INT32_MIN ? INT32_MIN : index > INT32_MAX ? INT32_MAX : static_cast<int32_t>(index));
    return true;
}

template <class T, class A, class C>
bool NValueList<T, A, C>::ParseText(const NString& text) {
    int32_t index = FindItem(text);
    if (index < 0) return false;
    return Set(index);
}

template <class T, class A, class C>
int32_t NValueList<T, A, C>::ReadItem(const NString& text) const {
    int32_t index = FindItem(text);
    if (index >= 0) return index;
    int64_t number = 0;
    NString unit;
    if (!ScanIntegerText(text, number, unit) || !unit.IsEmpty() || number < 0 || number > INT32_MAX) return -1;
    return static_cast<int32_t>(number);
}

template class NValueList<const char*, const char* const*, int>;
template class NValueList<NString, const NStringList&, int>;
