#pragma once
// NSignalGeneratorHolder: the generator a shape editor or viewer reads and
// edits, held either by value (a generator of the holder's own) or by
// reference (a generator that lives elsewhere, such as an effect's oscillator).

#include "shapes/NSignalGenerator.h"

class NSignalGeneratorHolder {
public:
    // Holds a default generator of its own, not set.
    NSignalGeneratorHolder() : inUse_(&value_) {}
    // Refers to the generator, which must outlive the holder; the own value
    // stays at its defaults.
    explicit NSignalGeneratorHolder(NSignalGenerator& referenced) : inUse_(&referenced) {}
    // The set flag is copied. A holder by value gives its content to the copy
    // only when its set flag is on (the copy's own value stays at its defaults
    // otherwise) and the copy uses its own value; a holder by reference gives
    // the copy the same referenced generator. The copy never points at the
    // other holder's own value.
    NSignalGeneratorHolder(const NSignalGeneratorHolder& other);
    // No assignment: a holder keeps what it was built with. Moving copies (no
    // move constructor is declared), so an own value never leaves its holder.
    NSignalGeneratorHolder& operator=(const NSignalGeneratorHolder&) = delete;

    // Fills the own value with a copy of the generator, marks it set and uses it.
    void SetValue(const NSignalGenerator& generator);

    // The generator that is read and edited.
    NSignalGenerator& Get() noexcept { return *inUse_; }
    const NSignalGenerator& Get() const noexcept { return *inUse_; }
    // True when the holder reads and edits its own value.
    bool HoldsValue() const noexcept { return inUse_ == &value_; }
    // True when the own value was filled by copying.
    bool IsSet() const noexcept { return set_; }

private:
    NSignalGenerator value_;
    NSignalGenerator* inUse_;
    bool set_ = false;
};
