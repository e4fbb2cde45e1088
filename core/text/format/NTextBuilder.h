#pragma once
// Collects single code units and appends them to a string in runs, so that a
// text built unit by unit does not grow its target for every unit.

#include <cstdint>

#include "core/text/NString.h"

class NTextBuilder {
public:
    // Units held before they go to the target in one append.
    static constexpr int32_t FlushCount = 255;

    // The target must outlive the builder; units are appended after its text.
    explicit NTextBuilder(NString& target) noexcept : target_(&target) {}
    NTextBuilder(const NTextBuilder&) = delete;
    NTextBuilder& operator=(const NTextBuilder&) = delete;

    // Holds c; when 255 units are held they are appended to the target and the
    // buffer starts again.
    void Push(char16_t c) {
        buffer_[count_++] = c;
        if (count_ == FlushCount) Flush();
    }

    // Appends the units held (every one, a 0 unit included: a text may carry
    // one, and stopping there would drop what follows it) to the target and
    // empties the buffer.
    void Flush();

    // Units held and not yet appended.
    int32_t Pending() const noexcept { return count_; }

private:
    NString* target_;
    char16_t buffer_[FlushCount + 1];
    int32_t count_ = 0;
};
