#include "plugin/parameters/NValueCallback.h"

void InvokeValueCallback(const NValueCallback& owner, int32_t value) {
    if (owner.function == nullptr) return;
    NHostCallArgs args;
    args.SetValue(0, value);
    for (int32_t k = 1; k < 4; ++k) args.SetValue(k, 0);
    owner.function(owner.userData, 4, args, 0);
}
