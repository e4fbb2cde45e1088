#include "values/NValueChoice.h"

#include "streams/xml/NXMLItem.h"

namespace {

NString Trimmed(const NString& text) {
    int32_t begin = 0;
    int32_t end = text.Length();
    while (begin < end && text.CharAt(begin) <= 32) ++begin;
    while (end > begin && text.CharAt(end - 1) <= 32) --end;
    return text.Mid(begin, end - begin);
}

int32_t SaturatingStep(int32_t index, int32_t count) {
    int64_t target = static_cast<int64_t>(index) + count;
    if (target > INT32_MAX) return INT32_MAX;
    if (target < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(target);
}

}  // namespace

bool NValueChoice::Set(int32_t index) {
    int32_t before = *pointer_;
    modified = true;
    *pointer_ = index;
    Clamp();
    return *pointer_ != before;
}

void NValueChoice::Bind(const NValueLink<int32_t>& storage) {
    if (!storage.RefersToSelf()) {
        pointer_ = storage.pointer;
    } else {
        pointer_ = &own_;
        if (storage.assigned) own_ = storage.value;
    }
    Clamp();
}

int32_t NValueChoice::FindItem(const NString& text) const {
    NString wanted = Trimmed(text);
    int32_t n = ItemCount();
    for (int32_t i = 0; i < n; ++i) {
        if (ItemText(i).CompareNoCase(wanted) == 0) return i;
    }
    return -1;
}

int32_t NValueChoice::IndexAt(double position) const {
    int32_t n = ItemCount();
    if (n <= 1) return 0;
    double t = position * (n - 1) + 0.5;
    if (!(t > 0.0)) return 0;  // NaN and everything truncating to 0 or below
    if (t >= n - 1) return n - 1;
    return static_cast<int32_t>(t);
}

void NValueChoice::LoadDefinition(NXMLItem& element) {
    NValue::LoadDefinition(element);
    if (element.HasAttribute(NString("default"))) {
        int32_t index = ReadItem(element.GetAttribute());
        if (index >= 0) defaultValue = index;
    }
    if (element.HasAttribute(NString("value"))) {
        int32_t index = ReadItem(element.GetAttribute());
        if (index >= 0) Set(index);
    }
    Clamp();
}

NString NValueChoice::FormatValue() const {
    int32_t index = *pointer_;
    if (index < 0 || index >= ItemCount()) return NString();
    return ItemText(index);
}

void NValueChoice::Clamp() {
    int32_t last = ItemCount() - 1;
    if (*pointer_ > last) {
        *pointer_ = last;
        modified = true;
    }
    if (*pointer_ < 0) {
        *pointer_ = 0;
        modified = true;
    }
}

bool NValueChoice::Increment(int32_t count, int32_t) { return Set(SaturatingStep(*pointer_, count)); }

bool NValueChoice::IncrementLinear(int32_t count) { return Set(SaturatingStep(*pointer_, count)); }

double NValueChoice::GetNormalized() const {
    int32_t n = ItemCount();
    if (n <= 1) return 0.0;
    double r = static_cast<double>(*pointer_) / (n - 1);
    if (!(r > 0.0)) return 0.0;
    return r < 1.0 ? r : 1.0;
}

bool NValueChoice::SetNormalized(double position) {
    modified = true;
    // The index is found within the items before it is compared: a position beyond 0..1 then names the
    // end item and reports no change when that item is already chosen, where an index stored first and
    // clamped after would report a change that did not happen (and a NaN position has no index at all).
    int32_t index = IndexAt(position);
    if (index == *pointer_) {
        Clamp();
        return false;
    }
    *pointer_ = index;
    Clamp();
    return true;
}

int32_t NValueChoice::GetStepCount() const { return ItemCount(); }

bool NValueChoice::SetDefault() { return Set(defaultValue); }

NString NValueChoice::GetDisplayTextAt(double position) const {
    if (ItemCount() <= 0) return NString();
    return ItemText(IndexAt(position));
}

bool NValueChoice::SetFromDisplayText(const NString& text) {
    if (textHook != nullptr) return NValue::SetFromDisplayText(text);
    int32_t index = FindItem(text);
    if (index < 0) return false;
    Set(index);
    return true;
}
