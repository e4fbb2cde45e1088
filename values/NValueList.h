#pragma once
// NValueList<TText, TArray, TCount>: a value that selects one item of a list
// of texts, an int32 index kept within 0 to count - 1 and shown as the
// item's text. Two forms are built: over a static array of 8-bit texts
// (NValueList<const char*, const char* const*, int>) and over an NStringList
// (NValueList<NString, const NStringList&, int>), which must outlive the value.
// The index is saved as a decimal number; typed texts must name an item.

#include <cstdint>

#include "core/text/NStringList.h"
#include "values/NValueChoice.h"

template <class TText, class TArray, class TCount>
class NValueList : public NValueChoice {
public:
    // Bound to the link's variable (or own storage with the link's value);
    // the index is clamped into the items at once and becomes the default.
    NValueList(const NValueLink<int32_t>& storage, TArray items, TCount count) : items_(items), count_(count) {
        Bind(storage);
        defaultValue = Get();
        modified = true;
    }

    int32_t ItemCount() const override { return count_ > 0 ? static_cast<int32_t>(count_) : 0; }
    NString ItemText(int32_t index) const override;

    NString GetText() const override;
    bool SetText(const NString& text) override;
    // The item named by the text; a text that names no item changes nothing.
    bool ParseText(const NString& text) override;

protected:
    // An item's text or a decimal index; -1 for anything else.
    int32_t ReadItem(const NString& text) const override;

private:
    TArray items_;
    TCount count_;
};

extern template class NValueList<const char*, const char* const*, int>;
extern template class NValueList<NString, const NStringList&, int>;
