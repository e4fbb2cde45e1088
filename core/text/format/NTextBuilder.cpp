#include "core/text/format/NTextBuilder.h"

#include <cstring>

void NTextBuilder::Flush() {
    if (count_ == 0) return;
    NString& target = *target_;
    const int32_t length = target.Length();
    target.Reserve(length + count_ + 1);
    std::memcpy(target.Buffer() + length, buffer_, static_cast<size_t>(count_) * sizeof(char16_t));
    target.SetLength(length + count_);
    count_ = 0;
}
