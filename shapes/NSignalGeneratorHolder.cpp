#include "shapes/NSignalGeneratorHolder.h"

NSignalGeneratorHolder::NSignalGeneratorHolder(const NSignalGeneratorHolder& other) : set_(other.set_) {
    if (other.HoldsValue()) {
        if (other.set_) value_ = other.value_;
        inUse_ = &value_;
    } else {
        inUse_ = other.inUse_;
    }
}

void NSignalGeneratorHolder::SetValue(const NSignalGenerator& generator) {
    if (&generator != &value_) value_ = generator;
    set_ = true;
    inUse_ = &value_;
}
